#include "textio/NameRules.h"

#include <string>
#include <vector>

#include "host/AsciiCase.h"
#include "host/Failure.h"

namespace quillbay {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Bytes that no name may hold; the colon is allowed only after a drive letter,
// which is taken off before the parts are looked at.
bool isRefused(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  if (byte < 32) return true;
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
    case '*':
    case '?':
      return true;
    default:
      return false;
  }
}

[[noreturn]] void refuse(std::string_view verb, std::string_view name, const std::string& rule) {
  throw Failure(std::string(verb) + " " + std::string(name),
                "the DOS name rules refuse it: " + rule);
}

std::string quoted(std::string_view part) { return "\"" + std::string(part) + "\""; }

// The refusal of a base name that ran past eight characters into a point: the
// usual mistakes behind it are named, since the part alone hides them.
std::string longBase(std::string_view part) {
  std::string rule = "part " + quoted(part) + " has more than eight characters before its point";
  const std::string_view base = part.substr(0, part.find('.'));
  if (base.starts_with("\xEF\xBB\xBF")) {
    rule += " (it begins with a UTF-8 byte-order mark)";
  } else if (base.ends_with(' ')) {
    rule += " (it ends in blanks)";
  }
  return rule;
}

// One part other than "." and "..": folded, checked and cut to 8.3. A ninth base
// character starts the extension as if a point stood before it; extension
// characters after the third are checked but dropped.
std::string canonicalPart(std::string_view part, std::string_view verb, std::string_view name) {
  if (part.front() == '.') refuse(verb, name, "part " + quoted(part) + " begins with a point");
  std::string out;
  std::size_t base = 0;
  std::size_t extension = 0;
  bool inExtension = false;
  bool cut = false;  // a ninth base character began the extension
  for (char c : part) {
    if (isRefused(c)) {
      const bool control = static_cast<unsigned char>(c) < 32;
      refuse(verb, name,
             "part " + quoted(part) + " holds " +
                 (control ? std::string("a control byte")
                          : "the refused character " + std::string(1, c)));
    }
    if (c == '.') {
      if (inExtension) {
        refuse(verb, name, cut ? longBase(part) : "part " + quoted(part) + " holds two points");
      }
      inExtension = true;
      out += '.';
      continue;
    }
    if (!inExtension && base == 8) {
      inExtension = true;
      cut = true;
      out += '.';
    }
    if (inExtension) {
      if (extension++ < 3) out += AsciiCase::upper(c);
    } else {
      ++base;
      out += AsciiCase::upper(c);
    }
  }
  // "ACTIVITY." names the file ACTIVITY, which has no extension.
  if (out.back() == '.') out.pop_back();
  return out;
}

}  // namespace

namespace {

// The parts of name after its drive, other than ".", ".." and empty ones, in
// order: each with whether it is the last part of name.
std::vector<std::pair<std::string_view, bool>> namedParts(std::string_view name) {
  std::vector<std::pair<std::string_view, bool>> parts;
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    const std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (part.empty() || part == "." || part == "..") continue;
    parts.emplace_back(part, rest.empty());
  }
  return parts;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> NameRules::cutParts(std::string_view name) {
  std::vector<std::pair<std::string, std::string>> cut;
  for (const auto& [part, last] : namedParts(name)) {
    try {
      std::string dos = canonicalPart(part, "", "");
      std::string folded;
      for (char c : part) folded += AsciiCase::upper(c);
      if (folded.back() == '.') folded.pop_back();  // a point alone: no extension
      if (folded != dos) cut.emplace_back(part, std::move(dos));
    } catch (const Failure&) {
      // A refused part is not cut; its refusal says why.
    }
  }
  return cut;
}

std::vector<std::string> NameRules::refusedDirectories(std::string_view name) {
  std::vector<std::string> refused;
  for (const auto& [part, last] : namedParts(name)) {
    if (last) continue;
    try {
      canonicalPart(part, "", "");
    } catch (const Failure&) {
      refused.emplace_back(part);
    }
  }
  return refused;
}

DosName NameRules::canonical(std::string_view name, FileSystem& files, std::string_view verb) {
  DosName result;
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (isRefused(rest[0])) refuse(verb, name, "the drive letter is a refused character");
    result.drive = AsciiCase::upper(rest[0]);
    rest.remove_prefix(2);
  } else {
    result.drive = files.currentDrive();
  }

  if (!rest.empty() && isSeparator(rest.front())) {
    rest.remove_prefix(1);
  } else {
    try {
      result.hostPrefix = files.currentDirectory(result.drive);
      result.relative = true;
    } catch (const Failure& failure) {
      throw Failure(std::string(verb) + " " + std::string(name), failure);
    }
  }

  // What follows the root or the current directory: parts between separators.
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    std::string_view part = rest.substr(0, end);
    if (part.empty()) refuse(verb, name, "two separators in a row");
    if (end < rest.size() && end + 1 == rest.size()) refuse(verb, name, "it ends in a separator");
    rest.remove_prefix(end < rest.size() ? end + 1 : end);

    if (part == ".") continue;
    if (part == "..") {
      if (!result.parts.empty()) {
        result.parts.pop_back();
      } else if (!result.hostPrefix.empty()) {
        result.hostPrefix.pop_back();
        ++result.climbed;
      } else {
        refuse(verb, name, "\"..\" climbs above the root");
      }
      continue;
    }
    result.parts.push_back(canonicalPart(part, verb, name));
  }

  if (result.parts.empty()) refuse(verb, name, "no file name is left");
  return result;
}

}  // namespace quillbay

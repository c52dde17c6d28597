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
    case '"': case '+': case ',': case ':': case ';': case '<': case '=':
    case '>': case '[': case ']': case '|': case '*': case '?':
      return true;
    default:
      return false;
  }
}

[[noreturn]] void refuse(std::string_view name, const char* reason) {
  throw Failure("open " + std::string(name), reason);
}

// One part other than "." and "..": folded, checked and cut to 8.3. A ninth base
// character starts the extension as if a point stood before it; extension
// characters after the third are checked but dropped.
std::string canonicalPart(std::string_view part, std::string_view name) {
  if (part.front() == '.') refuse(name, "name refused");
  std::string out;
  std::size_t base = 0;
  std::size_t extension = 0;
  bool inExtension = false;
  for (char c : part) {
    if (isRefused(c)) refuse(name, "name refused");
    if (c == '.') {
      if (inExtension) refuse(name, "name refused");
      inExtension = true;
      out += '.';
      continue;
    }
    if (!inExtension && base == 8) {
      inExtension = true;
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

DosName NameRules::canonical(std::string_view name, FileSystem& files) {
  DosName result;
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (isRefused(rest[0])) refuse(name, "name refused");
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
    } catch (const Failure& failure) {
      refuse(name, failure.reason().c_str());
    }
  }

  // What follows the root or the current directory: parts between separators.
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    std::string_view part = rest.substr(0, end);
    if (part.empty()) refuse(name, "empty part");
    if (end < rest.size() && end + 1 == rest.size()) refuse(name, "empty part");
    rest.remove_prefix(end < rest.size() ? end + 1 : end);

    if (part == ".") continue;
    if (part == "..") {
      if (!result.parts.empty()) {
        result.parts.pop_back();
      } else if (!result.hostPrefix.empty()) {
        result.hostPrefix.pop_back();
      } else {
        refuse(name, "above the root");
      }
      continue;
    }
    result.parts.push_back(canonicalPart(part, name));
  }

  if (result.parts.empty()) refuse(name, "no file name");
  return result;
}

}  // namespace quillbay

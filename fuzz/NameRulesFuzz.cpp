// Feeds any name to the name rules and to the POSIX mapping. Checks that
// - a refused byte anywhere in the name (a colon only outside the drive place)
//   makes the name fail, and a name that passes yields only parts that keep the
//   rules: upper case, 8.3, at most one point, no refused byte, no "." or "..";
// - the canonical form is a fixed point: the parts, written out from the root,
//   give the same parts again;
// - mapped onto a scratch tree whose current directory lies two levels down, a
//   name that does not climb out of the tree opens only files of the tree (each
//   file holds its own path, so the file that was opened tells where it is), and
//   a committed replacement makes exactly one file, inside the tree, and leaves
//   nothing else behind.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/Failure.h"
#include "host/posix/PosixFileSystem.h"
#include "testing/MemoryFileSystem.h"
#include "textio/NameRules.h"

namespace {

namespace fs = std::filesystem;

void check(bool ok) {
  if (!ok) std::abort();
}

bool refusedByte(unsigned char c) {
  return c < 32 ||
         std::string_view("\"+,:;<=>[]|*?").find(static_cast<char>(c)) != std::string_view::npos;
}

bool partKeepsTheRules(const std::string& part) {
  if (part.empty() || part.front() == '.') return false;
  std::size_t point = part.find('.');
  std::size_t base = point == std::string::npos ? part.size() : point;
  std::size_t extension = point == std::string::npos ? 0 : part.size() - point - 1;
  if (base > 8 || extension > 3 || (point != std::string::npos && extension == 0)) return false;
  if (point != std::string::npos && part.find('.', point + 1) != std::string::npos) return false;
  for (char c : part) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (refusedByte(byte) || (c >= 'a' && c <= 'z') || c == '\\' || c == '/') return false;
  }
  return true;
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The scratch tree: <root>/INNER/WORK is the current directory. Every file holds
// its path below the root.
struct Tree {
  fs::path root;
  std::vector<std::string> rootParts;  // the root as host parts

  Tree() {
    std::string pattern = (fs::temp_directory_path() / "quillbay-names.XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr);
    root = fs::canonical(pattern);
    for (const char* directory :
         {"inner/work/sub", "inner/work/SUB", "inner/work/dir.bbs", "inner/other", "Inner"})
      fs::create_directories(root / directory);
    for (const char* file :
         {"inner/work/activity.001", "inner/work/Activity.002", "inner/work/QUILLBAY.DAT",
          "inner/work/sub/report.bbs", "inner/work/SUB/Report.BBS", "inner/other/x", "Inner/y.txt",
          "top.txt"})
      std::ofstream(root / file) << file;
    for (const fs::path& part : root.relative_path()) rootParts.push_back(part.string());
    check(::chdir((root / "inner" / "work").c_str()) == 0);
  }

  // Files whose name begins with Z or a point, anywhere in the tree.
  std::vector<fs::path> created() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      char first = entry.path().filename().string().front();
      if (first == 'Z' || first == '.') found.push_back(entry.path());
    }
    return found;
  }
};

Tree* tree = nullptr;

void checkRules(std::string_view name) {
  quillbay::MemoryFileSystem memory({"board", "dir"});
  bool refused = false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (refusedByte(static_cast<unsigned char>(name[i])) && !(i == 1 && name[i] == ':'))
      refused = true;
  quillbay::DosName canonical;
  try {
    canonical = quillbay::NameRules::canonical(name, memory);
  } catch (const quillbay::Failure&) {
    return;
  }
  check(!refused);
  check(!canonical.parts.empty());
  for (const std::string& part : canonical.parts) check(partKeepsTheRules(part));
  std::vector<std::string> current = {"board", "dir"};
  check(canonical.hostPrefix.size() <= current.size());
  for (std::size_t i = 0; i < canonical.hostPrefix.size(); ++i)
    check(canonical.hostPrefix[i] == current[i]);

  std::string again(1, canonical.drive);
  again += ':';
  for (const std::string& part : canonical.parts) again += '\\' + part;
  quillbay::DosName second = quillbay::NameRules::canonical(again, memory);
  check(second.drive == canonical.drive && second.hostPrefix.empty() &&
        second.parts == canonical.parts);
}

void checkMapping(std::string_view name) {
  quillbay::PosixFileSystem posix;
  quillbay::DosName canonical;
  try {
    canonical = quillbay::NameRules::canonical(name, posix);
  } catch (const quillbay::Failure&) {
    return;
  }
  // Only names that stay inside the tree: the host prefix still holds the root.
  const std::vector<std::string>& root = tree->rootParts;
  if (canonical.hostPrefix.size() < root.size()) return;
  for (std::size_t i = 0; i < root.size(); ++i)
    if (canonical.hostPrefix[i] != root[i]) return;
  std::string below;
  for (std::size_t i = root.size(); i < canonical.hostPrefix.size(); ++i)
    below += canonical.hostPrefix[i] + "/";
  for (const std::string& part : canonical.parts) below += part + "/";
  below.pop_back();

  try {
    std::unique_ptr<quillbay::File> file = posix.openRead(canonical);
    char bytes[512];
    std::size_t got = file->read(bytes, sizeof bytes);
    file->close();
    // The file opened is the one the parts name, up to the case of its letters.
    check(upper(std::string(bytes, got)) == upper(below));
  } catch (const quillbay::Failure&) {
  }

  if (canonical.parts.back().front() != 'Z') return;
  bool made = true;
  try {
    posix.createReplacement(canonical)->commit();
  } catch (const quillbay::Failure&) {
    made = false;
  }
  std::vector<fs::path> found = tree->created();
  check(found.size() == (made ? 1u : 0u));
  if (made) {
    check(upper(found[0].lexically_relative(tree->root).string()) == upper(below));
    fs::remove(found[0]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tree = new Tree();
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(tree->root, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  checkRules(name);
  checkMapping(name);
  return 0;
}

#include "ledger/ReplacedOutput.h"

#include <cerrno>
#include <memory>

#include "host/Failure.h"
#include "ledger/MarkFields.h"
#include "textio/Fingerprint.h"

namespace quillbay {

namespace {

constexpr std::string_view kNone = "none";

// Whether the file under name has size bytes and that fingerprint; a file of
// another size is not read.
bool holds(FileSystem& files, const DosName& name, std::uint64_t bytes, std::uint64_t print) {
  std::unique_ptr<File> file;
  try {
    file = files.openRead(name);
  } catch (const Failure& failure) {
    if (failure.code() == ENOENT) return false;
    throw;
  }
  bool same = file->size() == bytes;
  if (same) {
    Fingerprint fingerprint;
    char block[512];
    while (const std::size_t n = file->read(block, sizeof block)) fingerprint.add(block, n);
    same = fingerprint.value() == print;
  }
  file->close();
  return same;
}

// "2049-131078" for device 2049, inode 131078; "none" for no file.
std::string identityText(const std::optional<FileIdentity>& identity) {
  if (!identity) return std::string(kNone);
  return std::to_string(identity->device) + "-" + std::to_string(identity->inode);
}

}  // namespace

std::string ReplacedOutput::prepare(std::string_view) {
  return "bytes=" + std::to_string(writer_.bytesWritten()) +
         " fingerprint=" + Fingerprint::hex(writer_.fingerprint()) +
         " replaced=" + identityText(board_.identity(place_));
}

void ReplacedOutput::put() { writer_.commit(); }

bool ReplacedOutput::stands(std::string_view mark) {
  const MarkFields fields(mark);
  const std::optional<std::uint64_t> bytes = fields.number("bytes");
  const std::optional<std::uint64_t> print = fields.hexNumber("fingerprint");
  if (!bytes || !print) return false;
  if (const std::optional<std::string_view> replaced = fields.text("replaced")) {
    const std::optional<FileIdentity> now = board_.identity(place_);
    if (!now || identityText(now) == *replaced) return false;
  }
  return holds(files_, place_, *bytes, *print);
}

void ReplacedOutput::finish(bool stood) {
  if (stood) return;
  try {
    writer_.close();
  } catch (const std::exception&) {
    // A new file that is not to stand is removed by its host in any case.
  }
}

}  // namespace quillbay

// FaultyFileSystem is the test double that fails file operations on purpose: it
// forwards every call to an inner FileSystem, numbers each file operation from 1
// in call order, and makes the chosen one fail (or every one from it on), so a
// test can reach every failure path and check what was left behind. It can also
// call a hook before each operation, as a slow host keeps the run waiting there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/FileSystem.h"

namespace quillbay {

class FaultyFileSystem : public FileSystem {
 public:
  enum class Mode {
    FailOnce,               // operation k fails
    FailFromHereOn,         // operation k and every later one fail
    ShortWriteOnce,         // if operation k is a write, it is cut short
    ShortWritesFromHereOn,  // every write from operation k on is cut short (a full disk)
  };

  // Create is createReplacement; Commit is the commit of its file.
  enum class Kind { OpenRead, Create, OpenReadWrite, Read, Write, Seek, Size, Close, Commit };

  struct Operation {
    Kind kind;
    std::string name;  // the file's name as DosName::text gives it
  };

  // inner must outlive this file system, and this file system every file it returned.
  explicit FaultyFileSystem(FileSystem& inner);

  // Arms the fault at operation k (counted from 1); k of 0 or less arms nothing.
  // A failed open raises without reaching the inner file system. A failed read,
  // write, seek or size raises without reaching the inner file. A failed close
  // closes the inner file first, so the handle is released, then raises. A short
  // write hands the first half of its bytes (rounded down) to the inner file and
  // then raises, as a full disk does; the modes for short writes leave every
  // other operation alone. A failed commit closes the inner file, which throws
  // the replacement away, then raises.
  void failAt(int k, Mode mode);
  // Makes every read of a file (read or readAt) that would reach the byte at
  // offset raise a read error (EIO) without reaching the inner file, whatever
  // the order the reads come in: the fault of a bad place on a disk.
  void failReadsAt(std::uint64_t offset) { readFault_ = offset; }
  // Calls hook before each file operation reaches the inner file system (a
  // failed one included), with the operation as logged.
  void beforeEach(std::function<void(const Operation&)> hook) { hook_ = std::move(hook); }

  // File operations numbered so far; a close of a file already closed does
  // nothing and is not counted. currentDrive and currentDirectory are not file
  // operations, and neither are checkReplaceable, hostPath, sameFile,
  // relatives and a file's identity.
  int operations() const { return static_cast<int>(log_.size()); }
  // Every file operation so far in call order: log()[k - 1] is operation k.
  const std::vector<Operation>& log() const { return log_; }
  // Faults raised so far (failed operations and short writes).
  int faults() const { return faults_; }
  // Files returned and neither closed nor destroyed.
  int openFiles() const { return openFiles_; }

  static std::string_view kindName(Kind kind);

  std::unique_ptr<File> openRead(const DosName& name) override;
  std::unique_ptr<ReplacementFile> createReplacement(const DosName& name) override;
  std::unique_ptr<File> openReadWrite(const DosName& name) override;
  // Forwarded; not a file operation.
  void checkReplaceable(const DosName& name) override { inner_.checkReplaceable(name); }
  // Forwarded; not a file operation.
  std::string hostPath(const DosName& name) override { return inner_.hostPath(name); }
  // Forwarded; not a file operation.
  bool sameFile(const DosName& a, const DosName& b) override { return inner_.sameFile(a, b); }
  // Forwarded; not a file operation.
  std::vector<DosName> relatives(const DosName& name) override { return inner_.relatives(name); }
  char currentDrive() override;
  std::vector<std::string> currentDirectory(char drive) override;

 private:
  friend class FaultyFile;
  enum class Fault { None, Fail, ShortWrite };

  // Numbers and logs one operation and tells which fault it meets; files may
  // call it from several threads at once (readAt).
  Fault enter(Kind kind, const std::string& name);
  void released() { --openFiles_; }
  std::unique_ptr<File> open(Kind kind, const DosName& name);

  FileSystem& inner_;
  std::function<void(const Operation&)> hook_;
  std::vector<Operation> log_;
  int failAt_ = 0;
  Mode mode_ = Mode::FailOnce;
  int faults_ = 0;
  int openFiles_ = 0;
  std::optional<std::uint64_t> readFault_;
  std::mutex lock_;  // held by enter()
};

}  // namespace quillbay

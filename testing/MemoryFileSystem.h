// MemoryFileSystem is the test double for the host's files: files and directories
// live in memory under their canonical names, drive C: only, and every call is
// recorded so that tests can check what was opened, read and written.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/BoardDirectory.h"
#include "host/FileSystem.h"

namespace quillbay {

class MemoryFileSystem : public FileSystem, public BoardDirectory {
 public:
  // The current directory of drive C:, as host parts; {"board"} stands for /board.
  explicit MemoryFileSystem(std::vector<std::string> currentDirectory = {"board"});

  // Puts a file with the given bytes at a path relative to the current
  // directory ("QUILLBAY.DAT", "BBS/DAILYDL.BBS" from the root when it starts
  // with '/'). Parent directories are made as needed.
  void setFile(const std::string& path, const std::string& bytes);
  // The bytes of a file; raises std::out_of_range when there is none.
  const std::string& file(const std::string& path) const;
  bool hasFile(const std::string& path) const;
  void makeDirectory(const std::string& path);

  // Every file's canonical name ("C:\board\DAILYDL.BBS"), the new files of
  // unfinished replacements included, in byte order.
  std::vector<std::string> fileNames() const;

  // One line per call: "openRead C:\board\QUILLBAY.DAT", "read 512", "readAt
  // 65536 512" (the offset and the bytes had), ...
  const std::vector<std::string>& record() const { return record_; }
  // Files opened and not yet closed.
  int openFiles() const { return *openCount_; }

  std::unique_ptr<File> openRead(const DosName& name) override;
  // The new file lives under "<directory>\.quillbay-<n>.tmp" until commit.
  std::unique_ptr<ReplacementFile> createReplacement(const DosName& name) override;
  std::unique_ptr<File> openReadWrite(const DosName& name) override;
  // Refuses a directory under the name, as createReplacement does. Not recorded.
  void checkReplaceable(const DosName& name) override;
  // "/board/QUILLBAY.DAT" for C:\board\QUILLBAY.DAT; raises for another drive
  // and when the file's directory is missing. Not recorded.
  std::string hostPath(const DosName& name) override;
  // The same canonical name of an existing file (the double has no links).
  bool sameFile(const DosName& a, const DosName& b) override;
  // The files beside name whose last part begins with name's, folded. Not
  // recorded.
  std::vector<DosName> relatives(const DosName& name) override;
  char currentDrive() override { return 'C'; }
  std::vector<std::string> currentDirectory(char drive) override;

  // Recorded as "hold board"; no other process holds the board here.
  std::unique_ptr<Hold> hold() override;
  // That of the file's bytes, as the files handed out tell it: setFile makes
  // another file.
  std::optional<FileIdentity> identity(const DosName& name) override;
  // What setFreeBytes set; nothing at first.
  std::optional<std::uint64_t> freeBytes(const DosName& name) override;
  void setFreeBytes(std::optional<std::uint64_t> bytes) { freeBytes_ = bytes; }

 private:
  friend class MemoryReplacementFile;
  std::string keyFor(const DosName& name) const;
  std::string keyForPath(const std::string& path) const;
  std::string parentOf(const std::string& key) const;
  std::unique_ptr<File> openFile(const std::string& key);

  std::vector<std::string> currentDirectory_;
  std::map<std::string, std::shared_ptr<std::string>> files_;
  std::set<std::string> directories_;
  std::vector<std::string> record_;
  std::mutex recordLock_;
  std::shared_ptr<int> openCount_;
  int replacements_ = 0;
  std::optional<std::uint64_t> freeBytes_;
};

}  // namespace quillbay

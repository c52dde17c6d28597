// PosixReplacementFile is the new file of a replacement on a POSIX host: a
// temporary entry beside the file it replaces, renamed over that file's entry
// at commit, once it has the earlier file's owner, mode, ACL and attributes,
// and removed on any other ending.
#pragma once

#include <memory>
#include <string>

#include "host/ReplacementFile.h"
#include "host/StopFlag.h"
#include "host/WaitNotice.h"
#include "host/posix/Descriptor.h"
#include "host/posix/PosixFile.h"
#include "host/posix/PosixPlace.h"

namespace quillbay {

class PosixReplacementFile : public ReplacementFile {
 public:
  // Makes the new file that is to replace what stands at place (checked as
  // PosixPlace::checkReplaceable does) beside it: ".quillbay-<pid>-<random>.tmp",
  // created exclusively with no access for anyone but the runner and locked
  // for its whole life, once the leftovers that killed runs of the runner's
  // account left in the directory are removed (unless keepLeftovers). name is
  // the DOS name failures give; notice and stop as for a PosixFile.
  static std::unique_ptr<ReplacementFile> create(PosixPlace place, std::string name,
                                                 WaitNotice* notice, const StopFlag* stop,
                                                 bool keepLeftovers = false);

  // Takes fd, the new file open for writing, and the directory it is in over.
  PosixReplacementFile(int fd, std::string name, Descriptor directory, std::string temporary,
                       std::string entry, std::string path, WaitNotice* notice,
                       const StopFlag* stop)
      : file_(fd, name, notice, stop, PosixFile::kUnbounded),
        notice_(notice),
        name_(std::move(name)),
        path_(std::move(path)),
        directory_(std::move(directory)),
        temporary_(std::move(temporary)),
        entry_(std::move(entry)) {}
  ~PosixReplacementFile() override { discard(); }

  std::size_t read(char* buffer, std::size_t n) override { return file_.read(buffer, n); }
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t n) override {
    return file_.readAt(offset, buffer, n);
  }
  void write(const char* data, std::size_t n) override { file_.write(data, n); }
  void seek(std::uint64_t position) override { file_.seek(position); }
  std::uint64_t size() override { return file_.size(); }
  FileIdentity identity() override { return file_.identity(); }
  void close() override { discard(); }
  void commit() override;
  // An earlier file marked immutable or append-only refuses the rename.
  void rehearse() override;

 private:
  // Gives fd what decides who may use the file that it replaces, as that file
  // stands now, or what a new file gets when none stands there. Returns what
  // could not be given ("group"), errno set, or an empty text.
  std::string giveEarlierAttributes(int fd);
  // EPERM when the earlier file is marked immutable or append-only, which a
  // rename over it cannot replace; 0 otherwise, or where the host cannot tell.
  int refusesRename() const;
  // Never raises: the new file is thrown away, whatever the host says.
  void discard();

  PosixFile file_;
  WaitNotice* notice_;
  std::string name_;
  std::string path_;  // the host's name of the file replaced, for messages
  Descriptor directory_;
  std::string temporary_;  // ".quillbay-<pid>-<random>.tmp": a part no DOS name may take
  std::string entry_;
  bool finished_ = false;
};

}  // namespace quillbay

/*
 * Wraps another file system and the files it opens, so that counted operations pass through enter,
 * which logs them, runs the hook and picks the fault they meet. The wrapper then forwards the call
 * or raises a Failure. Files refer back to the file system for its log, its armed faults and its
 * count of open files. The fault armed by offset is checked apart from enter, after the read has
 * been numbered, and does not add to faults_.
 */
#include "testing/FaultyFileSystem.h"

#include <cerrno>
#include <mutex>

#include "host/Failure.h"

namespace quillbay {

namespace {

const char* const kInjected = "injected failure";

}  // namespace

// One class serves plain files and replacements. inner_ owns the object in both cases;
// replacement_ only gives finish the type that has commit and rehearse.
class FaultyFile : public ReplacementFile {
 public:
  FaultyFile(FaultyFileSystem& owner, std::unique_ptr<File> inner, ReplacementFile* replacement,
             std::string name)
      : owner_(owner), inner_(std::move(inner)), replacement_(replacement), name_(std::move(name)) {
    ++owner_.openFiles_;
  }
  ~FaultyFile() override {
    // Dropping an open file lowers the count but logs no operation, so it neither shifts the
    // numbering nor meets a fault.
    if (open_) owner_.released();
  }

  std::size_t read(char* buffer, std::size_t n) override {
    fail(FaultyFileSystem::Kind::Read);
    failReaching(position_, n);
    const std::size_t got = inner_->read(buffer, n);
    // Moves by what was read, not by n, so that a read cut short by the end of the file leaves the
    // right offset for failReaching.
    position_ += got;
    return got;
  }

  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t n) override {
    fail(FaultyFileSystem::Kind::Read);
    failReaching(offset, n);
    return inner_->readAt(offset, buffer, n);
  }

  void write(const char* data, std::size_t n) override {
    using Fault = FaultyFileSystem::Fault;
    Fault fault = owner_.enter(FaultyFileSystem::Kind::Write, name_);
    if (fault == Fault::Fail) throw Failure("write " + name_, kInjected);
    if (fault == Fault::ShortWrite) {
      // With n of 5 the inner file gets 2 bytes; with n of 1 it gets none and is not called.
      if (n / 2 > 0) inner_->write(data, n / 2);
      throw Failure("write " + name_, HostError{ENOSPC});
    }
    inner_->write(data, n);
  }

  void seek(std::uint64_t position) override {
    fail(FaultyFileSystem::Kind::Seek);
    inner_->seek(position);
    position_ = position;
  }

  std::uint64_t size() override {
    fail(FaultyFileSystem::Kind::Size);
    return inner_->size();
  }

  // Not a file operation.
  FileIdentity identity() override { return inner_->identity(); }

  void close() override {
    if (!open_) return;
    // Marked closed before the fault is chosen, so that after a failed close a second close or the
    // destructor does not lower the count again.
    open_ = false;
    owner_.released();
    bool failed =
        owner_.enter(FaultyFileSystem::Kind::Close, name_) == FaultyFileSystem::Fault::Fail;
    inner_->close();
    if (failed) throw Failure("close " + name_, kInjected);
  }

  void commit() override { finish("commit", &ReplacementFile::commit); }

  // Counted as a commit: a fault there fails it as it fails a commit.
  void rehearse() override { finish("rehearse", &ReplacementFile::rehearse); }

 private:
  // A commit or its rehearsal (step, named verb) of the inner replacement,
  // which a fault armed for commits fails instead.
  void finish(const char* verb, void (ReplacementFile::*step)()) {
    if (replacement_ == nullptr) throw Failure(verb + (" " + name_), "not a replacement");
    // A file already closed goes straight to the inner step, without a number or a log entry.
    if (!open_) {
      (replacement_->*step)();  // the inner file raises as a closed one does
      return;
    }
    open_ = false;
    owner_.released();
    if (owner_.enter(FaultyFileSystem::Kind::Commit, name_) == FaultyFileSystem::Fault::Fail) {
      inner_->close();
      throw Failure("commit " + name_, kInjected);
    }
    (replacement_->*step)();
  }

  void fail(FaultyFileSystem::Kind kind) {
    if (owner_.enter(kind, name_) == FaultyFileSystem::Fault::Fail)
      throw Failure(std::string(FaultyFileSystem::kindName(kind)) + " " + name_, kInjected);
  }

  // A read of n bytes at offset that would reach the byte armed by failReadsAt.
  void failReaching(std::uint64_t offset, std::size_t n) const {
    // Comparing offset first keeps the unsigned subtraction from wrapping, and no sum of offset
    // and n can overflow. With byte 100 armed, 10 bytes from 90 end at 99 and pass (10 < 10 is
    // false), while 10 bytes from 91 fail (9 < 10).
    if (owner_.readFault_ && offset <= *owner_.readFault_ && *owner_.readFault_ - offset < n)
      throw Failure("read " + name_, HostError{EIO});
  }

  FaultyFileSystem& owner_;
  std::unique_ptr<File> inner_;
  ReplacementFile* replacement_;  // inner_ when it is a replacement, else null
  std::string name_;
  bool open_ = true;
  std::uint64_t position_ = 0;  // where read() reads, as seek() and read() moved it
};

FaultyFileSystem::FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

void FaultyFileSystem::failAt(int k, Mode mode) {
  failAt_ = k;
  mode_ = mode;
}

FaultyFileSystem::Fault FaultyFileSystem::enter(Kind kind, const std::string& name) {
  const std::lock_guard<std::mutex> hold(lock_);
  log_.push_back({kind, name});
  // The hook runs with lock_ held, so it must not start a counted operation on this file system:
  // the mutex is not recursive.
  if (hook_) hook_(log_.back());
  int number = operations();
  if (failAt_ <= 0 || number < failAt_) return Fault::None;
  bool repeats = mode_ == Mode::FailFromHereOn || mode_ == Mode::ShortWritesFromHereOn;
  if (number != failAt_ && !repeats) return Fault::None;
  bool shortWrite = mode_ == Mode::ShortWriteOnce || mode_ == Mode::ShortWritesFromHereOn;
  // A short-write mode lets other operations through. If operation 3 is armed and is a close,
  // ShortWriteOnce has no effect at all, since later numbers no longer match, while
  // ShortWritesFromHereOn cuts the next write.
  if (shortWrite && kind != Kind::Write) return Fault::None;
  ++faults_;
  return shortWrite ? Fault::ShortWrite : Fault::Fail;
}

std::unique_ptr<File> FaultyFileSystem::open(Kind kind, const DosName& name) {
  std::string text = name.text();
  if (enter(kind, text) != Fault::None) throw Failure("open " + text, kInjected);
  std::unique_ptr<File> file =
      kind == Kind::OpenRead ? inner_.openRead(name) : inner_.openReadWrite(name);
  return std::make_unique<FaultyFile>(*this, std::move(file), nullptr, std::move(text));
}

std::unique_ptr<File> FaultyFileSystem::openRead(const DosName& name) {
  return open(Kind::OpenRead, name);
}

std::unique_ptr<ReplacementFile> FaultyFileSystem::createReplacement(const DosName& name) {
  std::string text = name.text();
  if (enter(Kind::Create, text) != Fault::None) throw Failure("create " + text, kInjected);
  std::unique_ptr<ReplacementFile> file = inner_.createReplacement(name);
  // Taken before the move below empties file; the pointer stays valid because the wrapper then
  // owns the object.
  ReplacementFile* replacement = file.get();
  return std::make_unique<FaultyFile>(*this, std::move(file), replacement, std::move(text));
}

std::unique_ptr<File> FaultyFileSystem::openReadWrite(const DosName& name) {
  return open(Kind::OpenReadWrite, name);
}

char FaultyFileSystem::currentDrive() { return inner_.currentDrive(); }

std::vector<std::string> FaultyFileSystem::currentDirectory(char drive) {
  return inner_.currentDirectory(drive);
}

std::string_view FaultyFileSystem::kindName(Kind kind) {
  switch (kind) {
    case Kind::OpenRead:
      return "openRead";
    case Kind::Create:
      return "create";
    case Kind::OpenReadWrite:
      return "openReadWrite";
    case Kind::Read:
      return "read";
    case Kind::Write:
      return "write";
    case Kind::Seek:
      return "seek";
    case Kind::Size:
      return "size";
    case Kind::Close:
      return "close";
    case Kind::Commit:
      return "commit";
  }
  return "?";
}

}  // namespace quillbay

/*
 * Keeps a drive C: in memory as a table from path keys to shared byte strings, with a set of
 * directory keys beside it. DOS names and the slash paths a test gives both become keys such as
 * C:\A\B, so either can reach the same file. Open files share the stored string, so a write
 * through one handle shows in the others and in the file system. A replacement writes to a
 * temporary entry instead, and its commit puts those bytes under the real key. Operations such as
 * opens, reads and commits add lines to record_, in call order.
 */
#include "testing/MemoryFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <stdexcept>

#include "host/AsciiCase.h"
#include "host/Failure.h"

namespace quillbay {

namespace {

// Holding the bytes by shared pointer lets a handle go on with the old contents after its name has
// been given new ones. record_ and recordLock_ are references into the file system, which must
// therefore outlive the file's use.
class MemoryFile : public ReplacementFile {
 public:
  MemoryFile(std::shared_ptr<std::string> bytes, std::vector<std::string>& record,
             std::mutex& recordLock, std::shared_ptr<int> openCount)
      : bytes_(std::move(bytes)),
        record_(record),
        recordLock_(recordLock),
        openCount_(std::move(openCount)) {
    ++*openCount_;
  }
  ~MemoryFile() override {
    if (open_) --*openCount_;
  }

  std::size_t read(char* buffer, std::size_t n) override {
    std::size_t available = position_ < bytes_->size() ? bytes_->size() - position_ : 0;
    std::size_t count = n < available ? n : available;
    bytes_->copy(buffer, count, position_);
    position_ += count;
    record_.push_back("read " + std::to_string(count));
    return count;
  }

  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t n) override {
    // Limits the offset to the size, because std::string::copy throws for a start past the end.
    // With 10 bytes, offset 8 and n 4 give 2 bytes, and offset 12 gives none. The comparison is
    // made in 64 bits, before the cast could cut a large offset.
    const std::size_t at =
        static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes_->size()));
    const std::size_t count = std::min(n, bytes_->size() - at);
    bytes_->copy(buffer, count, at);
    const std::lock_guard<std::mutex> hold(recordLock_);
    record_.push_back("readAt " + std::to_string(offset) + " " + std::to_string(count));
    return count;
  }

  void write(const char* data, std::size_t n) override {
    // A write past the end fills the gap with zero bytes: with 3 bytes stored, position 5 and n 2,
    // the file grows to 7 and bytes 3 and 4 are zero. The replace below then keeps the length.
    if (bytes_->size() < position_ + n) bytes_->resize(position_ + n, '\0');
    bytes_->replace(position_, n, data, n);
    position_ += n;
    record_.push_back("write " + std::to_string(n));
  }

  void seek(std::uint64_t position) override {
    position_ = static_cast<std::size_t>(position);
    record_.push_back("seek " + std::to_string(position));
  }

  std::uint64_t size() override { return bytes_->size(); }

  // A file's bytes live as long as the file, whatever its name.
  FileIdentity identity() override {
    // The address of the shared string serves as identity, so two handles on one file agree, and a
    // commit gives the name a new identity.
    return {0, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(bytes_.get()))};
  }

  void close() override {
    if (!open_) return;
    open_ = false;
    --*openCount_;
    record_.push_back("close");
  }

  void commit() override { throw Failure("commit", "not a replacement"); }
  void rehearse() override { throw Failure("rehearse", "not a replacement"); }

 protected:
  // Closes without a record line; false when the file was closed already.
  bool release() {
    // A replacement's close, commit, rehearse and destructor all ask here first, so only the first
    // of them touches the temporary entry.
    if (!open_) return false;
    open_ = false;
    --*openCount_;
    return true;
  }
  const std::shared_ptr<std::string>& bytes() const { return bytes_; }

 private:
  std::shared_ptr<std::string> bytes_;
  std::vector<std::string>& record_;
  std::mutex& recordLock_;  // held for a record line of readAt, which threads may call at once
  std::shared_ptr<int> openCount_;
  std::size_t position_ = 0;
  bool open_ = true;
};

}  // namespace

// The new file of a replacement, kept under a temporary key that no DOS name
// can reach (its part starts with a point) until commit moves it over the
// file it replaces.
class MemoryReplacementFile : public MemoryFile {
 public:
  // The temporary entry must exist already, since at throws for a missing key. The base class
  // looks it up before temporary is moved from.
  MemoryReplacementFile(MemoryFileSystem& owner, std::string key, std::string temporary)
      : MemoryFile(owner.files_.at(temporary), owner.record_, owner.recordLock_, owner.openCount_),
        owner_(owner),
        key_(std::move(key)),
        temporary_(std::move(temporary)) {}
  ~MemoryReplacementFile() override {
    // A replacement dropped while open vanishes without a record line, whereas close records
    // "discard".
    if (release()) owner_.files_.erase(temporary_);
  }

  void close() override {
    if (!release()) return;
    owner_.files_.erase(temporary_);
    owner_.record_.push_back("discard");
  }

  void commit() override {
    if (!release()) throw Failure("commit " + key_, "not open");
    // The entry takes over the shared string without a copy. Handles opened on the replaced file
    // keep the old string alive.
    owner_.files_[key_] = bytes();
    owner_.files_.erase(temporary_);
    owner_.record_.push_back("commit");
  }

  void rehearse() override {
    if (!release()) throw Failure("rehearse " + key_, "not open");
    // Drops the new bytes and leaves the file under key_ as it was. The replacement is closed
    // afterwards, so a later commit raises.
    owner_.files_.erase(temporary_);
    owner_.record_.push_back("rehearse");
  }

 private:
  MemoryFileSystem& owner_;
  std::string key_;
  std::string temporary_;
};

MemoryFileSystem::MemoryFileSystem(std::vector<std::string> currentDirectory)
    : currentDirectory_(std::move(currentDirectory)), openCount_(std::make_shared<int>(0)) {
  std::string key = "C:";
  directories_.insert(key);
  // Registers each level on the way down: a current directory of A, B gives C:, C:\A and C:\A\B.
  for (const std::string& part : currentDirectory_) {
    key += "\\" + part;
    directories_.insert(key);
  }
}

// Builds a key for any drive letter; callers that must refuse drives other than C check that
// themselves.
std::string MemoryFileSystem::keyFor(const DosName& name) const {
  std::string key;
  key += name.drive;
  key += ':';
  for (const std::string& part : name.hostPrefix) key += "\\" + part;
  for (const std::string& part : name.parts) key += "\\" + part;
  return key;
}

// A path with a leading slash starts at the root, another one at the current directory: with X
// current, "A/B" gives C:\X\A\B. Empty parts are skipped, so "/A//B/" gives C:\A\B. A part such as
// ".." is kept as a plain name.
std::string MemoryFileSystem::keyForPath(const std::string& path) const {
  std::string key = "C:";
  std::size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    start = 1;
  } else {
    for (const std::string& part : currentDirectory_) key += "\\" + part;
  }
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) {
      key += '\\';
      key.append(path, start, slash - start);
    }
    start = slash + 1;
  }
  return key;
}

// The parent of C:\A is C:, and C: is its own parent, because rfind finds nothing and substr then
// returns the whole key. Loops that climb must stop at that two-character root.
std::string MemoryFileSystem::parentOf(const std::string& key) const {
  return key.substr(0, key.rfind('\\'));
}

void MemoryFileSystem::makeDirectory(const std::string& path) {
  std::string key = keyForPath(path);
  while (key.size() > 2) {
    directories_.insert(key);
    key = parentOf(key);
  }
}

void MemoryFileSystem::setFile(const std::string& path, const std::string& bytes) {
  std::string key = keyForPath(path);
  std::string parent = parentOf(key);
  while (parent.size() > 2) {
    directories_.insert(parent);
    parent = parentOf(parent);
  }
  // Stores a new string instead of changing the old one, so files already open keep the bytes they
  // had.
  files_[key] = std::make_shared<std::string>(bytes);
}

const std::string& MemoryFileSystem::file(const std::string& path) const {
  auto found = files_.find(keyForPath(path));
  if (found == files_.end()) throw std::out_of_range("no file " + path);
  // The reference is to the stored string itself: later writes show through it, and giving the
  // name new contents by setFile or a commit can end its life.
  return *found->second;
}

bool MemoryFileSystem::hasFile(const std::string& path) const {
  return files_.count(keyForPath(path)) != 0;
}

std::unique_ptr<File> MemoryFileSystem::openFile(const std::string& key) {
  return std::make_unique<MemoryFile>(files_.at(key), record_, recordLock_, openCount_);
}

std::unique_ptr<File> MemoryFileSystem::openRead(const DosName& name) {
  std::string key = keyFor(name);
  // Recorded before the checks, so that refused opens appear in the record too.
  record_.push_back("openRead " + key);
  if (name.drive != 'C') throw Failure("open " + name.text(), "no such drive");
  if (directories_.count(key) != 0) throw Failure("open " + name.text(), HostError{EISDIR});
  if (files_.count(key) == 0) throw Failure("open " + name.text(), HostError{ENOENT});
  return openFile(key);
}

void MemoryFileSystem::checkReplaceable(const DosName& name) {
  if (name.drive != 'C') throw Failure("create " + name.text(), "no such drive");
  if (directories_.count(keyFor(name)) != 0)
    throw Failure("create " + name.text(), HostError{EISDIR});
}

std::unique_ptr<ReplacementFile> MemoryFileSystem::createReplacement(const DosName& name) {
  std::string key = keyFor(name);
  record_.push_back("createReplacement " + key);
  if (name.drive != 'C') throw Failure("create " + name.text(), "no such drive");
  if (directories_.count(key) != 0) throw Failure("create " + name.text(), HostError{EISDIR});
  if (directories_.count(parentOf(key)) == 0)
    throw Failure("create " + name.text(), HostError{ENOENT});
  // The counter gives each replacement its own entry, even when two are open for one name. The
  // first one for C:\A\F is numbered 1 and sits in C:\A.
  std::string temporary = parentOf(key) + "\\.quillbay-" + std::to_string(++replacements_) + ".tmp";
  files_[temporary] = std::make_shared<std::string>();
  return std::make_unique<MemoryReplacementFile>(*this, key, temporary);
}

std::vector<std::string> MemoryFileSystem::fileNames() const {
  std::vector<std::string> names;
  // Temporary entries are listed as well while their replacements are open.
  for (const auto& entry : files_) names.push_back(entry.first);
  return names;
}

std::unique_ptr<File> MemoryFileSystem::openReadWrite(const DosName& name) {
  std::string key = keyFor(name);
  record_.push_back("openReadWrite " + key);
  if (name.drive != 'C') throw Failure("open " + name.text(), "no such drive");
  if (directories_.count(key) != 0) throw Failure("open " + name.text(), HostError{EISDIR});
  if (directories_.count(parentOf(key)) == 0)
    throw Failure("open " + name.text(), HostError{ENOENT});
  // A missing file is created empty, while an existing one keeps its bytes.
  if (files_.count(key) == 0) files_[key] = std::make_shared<std::string>();
  return openFile(key);
}

std::string MemoryFileSystem::hostPath(const DosName& name) {
  const std::string key = keyFor(name);
  if (name.drive != 'C') throw Failure("find " + name.text(), "no such drive");
  auto pathOf = [](const std::string& k) {
    // Drops the drive and turns the separators: C:\A\B becomes /A/B, and the bare C: becomes /.
    std::string path = k.substr(2);
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    return path.empty() ? std::string("/") : path;
  };
  // Only the directory has to exist; a name without a file still gets a path.
  if (directories_.count(parentOf(key)) == 0) {
    throw Failure("find " + name.text(), "No such file or directory", pathOf(parentOf(key)));
  }
  return pathOf(key);
}

std::vector<DosName> MemoryFileSystem::relatives(const DosName& name) {
  std::vector<DosName> found;
  if (name.parts.empty()) return found;
  const std::string key = keyFor(name);
  // The closing separator keeps C:\AB\F from counting as a file in C:\A.
  const std::string start = parentOf(key) + "\\";
  const std::string& own = name.parts.back();
  for (const auto& [other, bytes] : files_) {
    if (!other.starts_with(start)) continue;
    const std::string_view part = std::string_view(other).substr(start.size());
    // Keeps longer names in the same directory that begin with this one, letter case aside: for
    // LOG, it takes LOG1 and log.old, but not LOG itself or anything in a subdirectory.
    if (part.find('\\') != std::string_view::npos || part.size() <= own.size() ||
        !AsciiCase::equalFolded(part.substr(0, own.size()), own))
      continue;
    DosName relative = name;
    relative.parts.back() = std::string(part);
    found.push_back(std::move(relative));
  }
  return found;
}

bool MemoryFileSystem::sameFile(const DosName& a, const DosName& b) {
  const std::string key = keyFor(a);
  // One key is one file here, so equal keys are enough, but a name without a file is not the same
  // file even as itself.
  return key == keyFor(b) && files_.count(key) != 0;
}

std::vector<std::string> MemoryFileSystem::currentDirectory(char drive) {
  if (drive != 'C') throw Failure(std::string("drive ") + drive + ":", "no such drive");
  return currentDirectory_;
}

namespace {

class MemoryHold : public BoardDirectory::Hold {};

}  // namespace

std::unique_ptr<BoardDirectory::Hold> MemoryFileSystem::hold() {
  record_.push_back("hold board");
  return std::make_unique<MemoryHold>();
}

std::optional<FileIdentity> MemoryFileSystem::identity(const DosName& name) {
  const auto found = files_.find(keyFor(name));
  if (found == files_.end()) return std::nullopt;
  // As the files it hands out tell theirs.
  return FileIdentity{
      0, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(found->second.get()))};
}

std::optional<std::uint64_t> MemoryFileSystem::freeBytes(const DosName& name) {
  // Called only for its checks: it raises for another drive or a missing directory, and the path
  // is not used. The figure returned is the same for every name.
  hostPath(name);
  return freeBytes_;
}

}  // namespace quillbay

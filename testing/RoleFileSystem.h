// RoleFileSystem is a FileSystem put together from its roles: each role is
// served by the file system it is built on, unless a double that stands for
// that role alone is put in its place. So a double implements only what it
// stands for (a disk that fills up replaces files; an error log that
// refuses appends) and takes the rest from a real or an in-memory file system.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/FileSystem.h"

namespace quillbay {

class RoleFileSystem : public FileSystem {
 public:
  // rest, and every role put in its place, must outlive this file system.
  explicit RoleFileSystem(FileSystem& rest)
      : names_(&rest), reading_(&rest), replacing_(&rest), appending_(&rest) {}

  void setNames(FileNames& role) { names_ = &role; }
  void setReading(FileReading& role) { reading_ = &role; }
  void setReplacing(FileReplacing& role) { replacing_ = &role; }
  void setAppending(FileAppending& role) { appending_ = &role; }

  std::string hostPath(const DosName& name) override { return names_->hostPath(name); }
  bool sameFile(const DosName& a, const DosName& b) override { return names_->sameFile(a, b); }
  std::vector<DosName> relatives(const DosName& name) override { return names_->relatives(name); }
  char currentDrive() override { return names_->currentDrive(); }
  std::vector<std::string> currentDirectory(char drive) override {
    return names_->currentDirectory(drive);
  }
  std::unique_ptr<File> openRead(const DosName& name) override { return reading_->openRead(name); }
  std::unique_ptr<ReplacementFile> createReplacement(const DosName& name) override {
    return replacing_->createReplacement(name);
  }
  void checkReplaceable(const DosName& name) override { replacing_->checkReplaceable(name); }
  std::unique_ptr<File> openReadWrite(const DosName& name) override {
    return appending_->openReadWrite(name);
  }

 private:
  FileNames* names_;
  FileReading* reading_;
  FileReplacing* replacing_;
  FileAppending* appending_;
};

}  // namespace quillbay

// A small tmpfs mounted for a test's time, and a way to fill it, for runs
// that meet a full disk.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace quillbay {

// Mounts a tmpfs of size bytes ("256k", "1m") at at, a directory it makes;
// mounted() is false where that is not allowed (it needs root). Its root is
// root's and writable by root alone, as a board of root's must be.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& at, const char* size) : at_(at) {
    std::filesystem::create_directory(at_);
    const std::string options = std::string("mode=0755,size=") + size;
    mounted_ = ::geteuid() == 0 &&
               ::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

// Writes a file until the disk takes no more.
inline void fillUp(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::setvbuf(file, nullptr, _IONBF, 0);
  const std::string page(4096, 'f');
  while (std::fwrite(page.data(), 1, page.size(), file) == page.size()) {
  }
  while (std::fwrite("f", 1, 1, file) == 1) {
  }
  std::fclose(file);
}

// Writes into board a QUILLBAY.DAT naming DAILYDL and one log, ACTIVITY.001, of
// 2000 downloads: a report of about 28 KB, more than a nearly full disk holds.
inline void putBoardOfManyDownloads(const std::filesystem::path& board) {
  std::ofstream(board / "QUILLBAY.DAT", std::ios::binary) << "DAILYDL\r\n001\r\n";
  std::string log;
  for (int i = 0; i < 2000; ++i)
    log += "      * File [F" + std::to_string(10000 + i) + ".ZIP] sent\r\n";
  std::ofstream(board / "ACTIVITY.001", std::ios::binary) << log;
}

}  // namespace quillbay

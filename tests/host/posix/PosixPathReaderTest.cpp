/*
 * Checks that a path is found whatever its letter case on a file system that tells cases apart,
 * that failures carry the caller's spelling, and that contents arrive in blocks. Each test gets
 * its own directory tree from the fixture and builds readers on absolute paths inside it. Finding
 * the file and reporting errors belong to the reader's constructor, so the failure cases never
 * call read.
 */
#include "host/posix/PosixPathReader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "host/Failure.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

// A small board tree in a fresh directory under /tmp, removed afterwards.
class PosixPathReaderTest : public ::testing::Test {
 protected:
  PosixPathReaderTest() {
    char pattern[] = "/tmp/quillbay-path-XXXXXX";
    // mkdtemp overwrites the X characters in place, so pattern has to be a writable array. root_
    // must be set before the first put, because host builds every path from it.
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    root_ = fs::canonical(pattern).string();
    put("BOARD/NIGHTDL.BBS", "night");
    put("BOARD/Both.bbs", "Both");
    put("BOARD/BOTH.BBS", "BOTH");
    put("BOARD/both.bbs", "both");
    put("BOARD/sub/Deep.txt", "deep");
  }
  ~PosixPathReaderTest() override { fs::remove_all(root_); }

  std::string host(const std::string& relative) const { return root_ + "/" + relative; }
  void put(const std::string& relative, const std::string& bytes) const {
    fs::create_directories(fs::path(host(relative)).parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before a reader opens the file.
    std::ofstream(host(relative), std::ios::binary) << bytes;
  }

  std::string root_;
};

// The whole file, as the blocks handed out give it.
std::string readWhole(PosixPathReader reader) {
  std::string bytes;
  reader.read([&bytes](std::string_view block) {
    bytes += block;
    return true;
  });
  return bytes;
}

TEST_F(PosixPathReaderTest, ExactSpellingFirstThenEachPartWithoutRegardToCase) {
  struct Case {
    const char* path;
    const char* bytes;
  } cases[] = {
      {"BOARD/NIGHTDL.BBS", "night"},
      {"board/nightdl.bbs", "night"},
      {"Board/NightDL.bbs", "night"},
      {"board//nightdl.bbs", "night"},
      {"board/./SUB/../sub/DEEP.TXT", "deep"},
      // Several entries match: the spelling given, else the first in byte order.
      {"BOARD/both.bbs", "both"},
      {"BOARD/Both.bbs", "Both"},
      {"board/BOTH.bbs", "BOTH"},
  };
  // board/BOTH.bbs matches none of the three spellings exactly; BOTH.BBS wins because 'O' (0x4F)
  // sorts before 'o' (0x6F).
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(readWhole(PosixPathReader(host(c.path))), c.bytes) << c.path;
    } catch (const Failure& failure) {
      ADD_FAILURE() << c.path << ": " << failure.what();
    }
  }
}

TEST_F(PosixPathReaderTest, FailuresNameThePathAsGiven) {
  struct Case {
    const char* path;
    const char* reason;
  } cases[] = {
      {"board/nosuch.bbs", "No such file or directory"},
      {"nosuch/NIGHTDL.BBS", "No such file or directory"},
      {"board/sub", "Is a directory"},
      {"BOARD/NIGHTDL.BBS/x", "Not a directory"},
      // A trailing slash still asks for a directory.
      {"board/sub/deep.txt/", "Not a directory"},
  };
  for (const Case& c : cases) {
    try {
      const PosixPathReader reader(host(c.path));
      ADD_FAILURE() << c.path << " was read";
    } catch (const Failure& failure) {
      // The path stays as the caller spelled it, board and not BOARD, even where a directory was
      // already matched under its real name.
      EXPECT_EQ(failure.operation(), host(c.path));
      EXPECT_EQ(failure.reason(), c.reason) << c.path;
    }
  }
}

TEST_F(PosixPathReaderTest, AnySizeIsHandedOutInBlocksUntilNoMoreIsWanted) {
  std::string big;
  for (int i = 0; big.size() < 300 * 1024; ++i) big += "line " + std::to_string(i) + "\r\n";
  put("BOARD/BIG.BBS", big);
  EXPECT_EQ(readWhole(PosixPathReader(host("board/big.bbs"))), big);

  PosixPathReader reader(host("BOARD/BIG.BBS"));
  int blocks = 0;
  std::string first;
  reader.read([&](std::string_view block) {
    ++blocks;
    first = block;
    return false;
  });
  // The count stays at 1 because the callback's false ends the reading. The block's size is left
  // open: it need only be a non-empty start of the file.
  EXPECT_EQ(blocks, 1);
  EXPECT_FALSE(first.empty());
  EXPECT_TRUE(big.starts_with(first));
}

}  // namespace
}  // namespace quillbay

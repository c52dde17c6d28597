// ConfigFile reads QUILLBAY.DAT: the first line is the report base, then up to 25
// extension fields, comma- or line-separated.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/FileSystem.h"
#include "host/Progress.h"
#include "textio/TextReader.h"

namespace quillbay {

class ConfigFile {
 public:
  static constexpr std::string_view kName = "QUILLBAY.DAT";

  // The fields that follow the last slot: how many are not empty, and the
  // first few of them as read.
  struct Ignored {
    static constexpr std::size_t kNamed = 8;
    std::uint64_t count = 0;
    std::vector<std::string> first;  // at most kNamed
  };

  // files and stop must outlive this object.
  ConfigFile(FileSystem& files, StopFlag& stop) : reader_(files, stop) {}

  void open();
  // The first line, the report base; a line that begins with "0" raises.
  std::string readReportBase();
  // Fills the extension list from its first slot, ticking progress before each
  // field read, until the end of data or the last slot.
  void readExtensions(std::span<std::string> extensionList, Progress& progress);
  // Reads what follows the last slot, once readExtensions filled every slot,
  // only to tell it: nothing there is used, and nothing there raises a Failure
  // (a read that fails gives none, as fields that are all blank do). Raises
  // Interrupted when a stop is noted.
  Ignored readIgnoredFields();
  void close() { reader_.close(); }
  bool isOpen() const { return reader_.isOpen(); }
  // Whether what was read of the file opened last holds LF bytes and no CR.
  bool lfWithoutCr() const { return reader_.lfWithoutCr(); }

 private:
  TextReader reader_;
};

}  // namespace quillbay

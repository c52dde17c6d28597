// ConfigFile reads QUILLBAY.DAT: the first line is the report base, then up to 25
// extension fields, comma- or line-separated.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "host/FileSystem.h"
#include "host/Progress.h"
#include "textio/TextReader.h"

namespace quillbay {

class ConfigFile {
 public:
  static constexpr std::string_view kName = "QUILLBAY.DAT";

  // files and stop must outlive this object.
  ConfigFile(FileSystem& files, StopFlag& stop) : reader_(files, stop) {}

  void open();
  // The first line, the report base; a line that begins with "0" raises.
  std::string readReportBase();
  // Fills the extension list from its first slot, ticking progress before each
  // field read, until the end of data or the last slot.
  void readExtensions(std::span<std::string> extensionList, Progress& progress);
  void close() { reader_.close(); }
  bool isOpen() const { return reader_.isOpen(); }
  // Whether what was read of the file opened last holds LF bytes and no CR.
  bool lfWithoutCr() const { return reader_.lfWithoutCr(); }

 private:
  TextReader reader_;
};

}  // namespace quillbay

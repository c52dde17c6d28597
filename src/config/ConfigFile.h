// ConfigFile reads QUILLBAY.DAT: the first line is the report base, then up to 25
// extension fields, comma- or line-separated.
#pragma once

#include <functional>

#include "run/RunContext.h"
#include "textio/TextReader.h"

namespace quillbay {

class ConfigFile {
 public:
  // files must outlive this object.
  explicit ConfigFile(FileSystem& files) : reader_(files) {}

  void open();
  // ReportBase := the first line; a line that begins with "0" raises.
  void readReportBase(RunContext& context);
  // Fills ExtensionList from slot 1, running beforeEachRead before each field
  // read, until the end of data or slot 25.
  void readExtensions(RunContext& context, const std::function<void()>& beforeEachRead);
  void close() { reader_.close(); }
  bool isOpen() const { return reader_.isOpen(); }

 private:
  TextReader reader_;
};

}  // namespace quillbay

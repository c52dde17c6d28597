#include "config/ConfigFile.h"

#include "platform/Failure.h"

namespace quillbay {

void ConfigFile::open() { reader_.open("QUILLBAY.DAT"); }

void ConfigFile::readReportBase(RunContext& context) {
  context.ReportBase = reader_.readLine();
  // A first line that begins with the digit 0 counts as a missing path.
  if (!context.ReportBase.empty() && context.ReportBase[0] == '0') {
    throw Failure("read QUILLBAY.DAT", "the report path begins with 0");
  }
}

void ConfigFile::readExtensions(RunContext& context,
                                const std::function<void()>& beforeEachRead) {
  for (std::string& slot : context.ExtensionList) {
    beforeEachRead();
    slot = reader_.readField();
    // The field whose reading uses up the file is kept like every other.
    if (reader_.atEnd()) return;
  }
}

}  // namespace quillbay

#include "config/ConfigFile.h"

#include "host/Failure.h"

namespace quillbay {

void ConfigFile::open() { reader_.open(kName); }

std::string ConfigFile::readReportBase() {
  std::string reportBase(reader_.readLine());
  // A first line that begins with the digit 0 counts as a missing path.
  if (!reportBase.empty() && reportBase[0] == '0') {
    throw Failure("read " + std::string(kName), "the report path begins with 0");
  }
  return reportBase;
}

void ConfigFile::readExtensions(std::span<std::string> extensionList, Progress& progress) {
  for (std::string& slot : extensionList) {
    progress.tick();
    slot = reader_.readField();
    // The field whose reading uses up the file is kept like every other.
    if (reader_.atEnd()) return;
  }
}

ConfigFile::Ignored ConfigFile::readIgnoredFields() {
  Ignored ignored;
  try {
    while (!reader_.atEnd()) {
      std::string field = reader_.readField();
      if (field.empty()) continue;
      ++ignored.count;
      if (ignored.first.size() < Ignored::kNamed) ignored.first.push_back(std::move(field));
    }
  } catch (const Failure&) {
    return {};
  }
  return ignored;
}

}  // namespace quillbay

// Feeds any bytes to PositionFile::parse: a text is either refused with a
// Failure or holds exactly the contents that format() writes back byte for
// byte, so no two texts are read as the same positions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/Failure.h"
#include "ledger/PositionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const quillbay::PositionFile::Contents contents = quillbay::PositionFile::parse(text);
    if (quillbay::PositionFile::format(contents) != text) std::abort();
    if (!contents.pending() && !contents.pendingLogs.empty()) std::abort();
  } catch (const quillbay::Failure&) {
  }
  return 0;
}

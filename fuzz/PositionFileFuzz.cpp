// Feeds any bytes to PositionFile::parse: a text is either refused with a
// Failure or holds exactly the contents that format() writes back byte for
// byte, less a byte-order mark at its start and a Ctrl-Z at its end, so no two
// texts but for those are read as the same positions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/Failure.h"
#include "ledger/PositionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const quillbay::PositionFile::Contents contents = quillbay::PositionFile::parse(text);
    std::string_view plain = text;
    if (plain.starts_with("\xEF\xBB\xBF")) plain.remove_prefix(3);
    if (plain.ends_with('\x1a')) plain.remove_suffix(1);
    if (quillbay::PositionFile::format(contents) != plain) std::abort();
    if (!contents.pending() && !contents.pendingLogs.empty()) std::abort();
  } catch (const quillbay::Failure&) {
  }
  return 0;
}

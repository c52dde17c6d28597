// Drives TextReader over any bytes with any mix of line reads, field reads and
// end tests, and checks every result against a plain byte-at-a-time model of the
// reading rules kept here, apart from the reader's block-wise code.
//
// Input: one byte N, then N operation bytes (each taken modulo 3: line, field,
// end test), then one repeat byte, then the file's bytes. A repeat byte of 255
// repeats the file's bytes until the file passes 32,766 bytes, so that
// the text limit is reached from small inputs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/Failure.h"
#include "testing/MemoryFileSystem.h"
#include "textio/TextReader.h"

namespace {

// Nothing raises it: these reads are never stopped.
quillbay::StopFlag kNoStop;

constexpr int kEnd = -1;
constexpr std::size_t kMaxText = 32766;

enum class Outcome { Ok, EndOfData, TooLong };

// The reading rules, one byte at a time: the data ends before the first
// Ctrl-Z; a read may put back the one byte it took last.
class ReaderModel {
 public:
  explicit ReaderModel(const std::string& bytes) : data_(bytes.substr(0, bytes.find('\x1a'))) {}

  Outcome readLine(std::string& line) {
    line.clear();
    int b = next();
    if (b == kEnd) return Outcome::EndOfData;
    for (;;) {
      if (b == kEnd) return Outcome::Ok;
      if (b == '\r') {
        int after = next();
        if (after != '\n' && after != kEnd) putBack();
        return Outcome::Ok;
      }
      if (b == '\n') {
        // A run of LFs, and a CR straight after it, stay in the line.
        while (b == '\n') {
          if (!add(line, '\n')) return Outcome::TooLong;
          b = next();
        }
        if (b == '\r') {
          if (!add(line, '\r')) return Outcome::TooLong;
          b = next();
        }
        continue;  // the byte after the run is looked at afresh
      }
      if (b != 0 && !add(line, static_cast<char>(b))) return Outcome::TooLong;
      b = next();
    }
  }

  Outcome readField(std::string& value) {
    value.clear();
    int b = next();
    while (b == ' ') b = next();
    if (b == kEnd) return Outcome::EndOfData;
    std::string collected;
    if (b == '"') {
      for (b = next(); b != kEnd && b != '"'; b = next()) {
        if (b != 0 && !add(collected, static_cast<char>(b))) return Outcome::TooLong;
      }
      b = next();
      while (b == ' ') b = next();
      if (b == '\r') {
        int after = next();
        if (after != '\n' && after != kEnd) putBack();
      } else if (b != ',' && b != kEnd) {
        putBack();
      }
      value = collected;
      return Outcome::Ok;
    }
    bool afterLf = false;
    for (;; b = next()) {
      if (b == kEnd || b == ',') break;
      if (b == '\r') {
        if (afterLf) {
          afterLf = false;
          continue;
        }
        int after = next();
        if (after != '\n' && after != kEnd) putBack();
        break;
      }
      if (b == '\n') {
        afterLf = true;
        continue;
      }
      afterLf = false;
      if (b != 0 && !add(collected, static_cast<char>(b))) return Outcome::TooLong;
    }
    std::size_t i = 0;
    while (i < collected.size() && (collected[i] == ' ' || collected[i] == '\t')) ++i;
    if (i < collected.size() && collected[i] == '"') {
      std::size_t j = i + 1;
      while (j < collected.size() && collected[j] != '"') ++j;
      value = collected.substr(i + 1, j - i - 1);
      return Outcome::Ok;
    }
    std::size_t k = collected.size();
    while (k > i && collected[k - 1] == ' ') --k;
    value = collected.substr(i, k - i);
    return Outcome::Ok;
  }

  bool atEnd() {
    if (next() == kEnd) return true;
    putBack();
    return false;
  }

 private:
  int next() {
    if (position_ >= data_.size()) return kEnd;
    return static_cast<unsigned char>(data_[position_++]);
  }
  void putBack() { --position_; }
  static bool add(std::string& text, char byte) {
    if (text.size() >= kMaxText) return false;
    text += byte;
    return true;
  }

  std::string data_;
  std::size_t position_ = 0;
};

Outcome outcomeOf(const quillbay::Failure& failure) {
  if (failure.reason() == "end of data") return Outcome::EndOfData;
  if (failure.reason().find("longer than 32766") != std::string::npos) return Outcome::TooLong;
  std::abort();  // the reader raised for a reason no rule gives
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  std::vector<int> operations;
  if (at < size) {
    std::size_t n = data[at++];
    for (; n > 0 && at < size; --n) operations.push_back(data[at++] % 3);
  }
  // Without a read the data never runs out: add a line read.
  bool reads = false;
  for (int operation : operations) reads = reads || operation != 2;
  if (!reads) operations.push_back(0);
  bool repeat = at < size && data[at++] == 255;
  std::string bytes(reinterpret_cast<const char*>(data) + at, size - at);
  if (repeat && !bytes.empty()) {
    std::string unit = bytes;
    while (bytes.size() <= kMaxText) bytes += unit;
  }

  quillbay::MemoryFileSystem files;
  files.setFile("F", bytes);
  quillbay::TextReader reader(files, kNoStop);
  reader.open("F");
  ReaderModel model(bytes);

  // Go round the operations until the data has run out and one more round has
  // been made past that point, or a text grows too long.
  std::size_t afterEnd = 0;
  std::string expected;
  for (std::size_t step = 0; step < 5000 && afterEnd <= operations.size(); ++step) {
    int operation = operations[step % operations.size()];
    if (operation == 2) {
      bool end = model.atEnd();
      check(reader.atEnd() == end);
      if (end) ++afterEnd;
      continue;
    }
    Outcome want = operation == 0 ? model.readLine(expected) : model.readField(expected);
    Outcome got = Outcome::Ok;
    std::string text;
    try {
      text = operation == 0 ? std::string(reader.readLine()) : reader.readField();
    } catch (const quillbay::Failure& failure) {
      got = outcomeOf(failure);
    }
    check(got == want);
    if (got == Outcome::TooLong) break;
    if (got == Outcome::Ok) check(text == expected);
    if (got == Outcome::EndOfData) ++afterEnd;
  }
  reader.close();
  check(files.openFiles() == 0);
  return 0;
}

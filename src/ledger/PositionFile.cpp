/*
 * Turns the positions and pending lines of a run into text and back, and reads and replaces the
 * file that holds them. format() and parse() share one line order (logs, the stood run, the
 * pending run, pending outputs, pending logs), so a change to one needs the same change to the
 * other. parse() is strict and raises through Damage at the first line that breaks a rule. read()
 * bounds the size, calls parse() and adds to a failure what deleting the file gives, while write()
 * sends the formatted text through a TextWriter.
 */
#include "ledger/PositionFile.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

#include "host/Failure.h"
#include "ledger/MarkFields.h"
#include "textio/Fingerprint.h"
#include "textio/NameRules.h"
#include "textio/TextWriter.h"

namespace quillbay {

namespace {

constexpr std::string_view kPending = "pending ";
constexpr std::string_view kPendingRun = "pending run=";
constexpr std::string_view kStoodRun = "stood run=";
constexpr std::string_view kNoRun = "none";
constexpr std::string_view kKeep = " keep";
constexpr std::string_view kPredecessor = "predecessor ";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kCtrlZ = 26;
// The longest line: "pending predecessor ", an 8.3 name, and every field with
// its most digits, then CR LF.
constexpr std::uint64_t kLongestLine =
    20 + 12 + (8 + 20) + (6 + 16) + (6 + 16) + (8 + 20) + (7 + 20) + 2;
// The pending lines of a run's identity and of its outputs: "pending run=",
// 16 digits and CR LF; per output "pending ", its key, a blank, its mark and
// CR LF.
constexpr std::size_t kMostOutputs = 8;
constexpr std::size_t kLongestKey = 16;
constexpr std::size_t kLongestMark = 200;
// The 5 is for " keep", which may follow the 16 digits: 35 bytes in all.
constexpr std::uint64_t kPendingRunLine = 12 + 16 + 5 + 2;
constexpr std::uint64_t kStoodRunLine = 10 + 16 + 2;
// Eight outputs of 8 + 16 + 1 + 200 + 2 = 227 bytes make 1816.
constexpr std::uint64_t kPendingOutputLines =
    kMostOutputs * (8 + kLongestKey + 1 + kLongestMark + 2);
constexpr std::string_view kAfresh =
    "; deleting QUILLBAY.POS starts afresh: every log is then read from its start";
constexpr std::string_view kFromHistory =
    "; deleting QUILLBAY.POS takes the positions that QUILLBAY.HIS recorded with its last night";

// Carries the number of the line being parsed, so that the helpers can name it in the Failure they
// raise.
class Damage {
 public:
  explicit Damage(int line) : line_(line) {}
  [[noreturn]] void fail(const char* what) const {
    throw Failure("read QUILLBAY.POS",
                  "line " + std::to_string(line_) + " is damaged (" + what + ")");
  }

 private:
  int line_;
};

std::uint64_t number(std::string_view digits, const Damage& damage) {
  if (digits.empty() || digits.size() > 20 || (digits.size() > 1 && digits[0] == '0')) {
    damage.fail("a length must be decimal digits, without leading zeros");
  }
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') damage.fail("a length must be decimal digits, without leading zeros");
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so value does not wrap. After 1844674407370955161 a digit 5 gives
    // exactly the largest 64-bit number and passes; for a digit 6 the limit is
    // 1844674407370955160, and the line is refused.
    if (value > (UINT64_MAX - digit) / 10) damage.fail("a length too large");
    value = value * 10 + digit;
  }
  return value;
}

std::uint64_t hexNumber(std::string_view digits, const Damage& damage) {
  if (digits.size() != 16) damage.fail("a fingerprint must be 16 hexadecimal digits");
  std::uint64_t value = 0;
  for (const char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) damage.fail("a fingerprint must be 16 hexadecimal digits");
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

// Takes " key=" and the value up to the next blank (or the end) off the front of rest.
std::string_view take(std::string_view& rest, std::string_view key, const Damage& damage) {
  // rest is left at the blank before the next field, which is why the keys begin with one. From "
  // head=H tail=T" the key " head=" gives H and leaves " tail=T".
  if (!rest.starts_with(key)) damage.fail("fields out of order");
  rest.remove_prefix(key.size());
  const std::string_view value = rest.substr(0, rest.find(' '));
  rest.remove_prefix(value.size());
  return value;
}

LogMark logMark(std::string_view line, const Damage& damage) {
  LogMark mark;
  if (line.starts_with(kPredecessor)) {
    mark.role = LogMark::Role::Predecessor;
    line.remove_prefix(kPredecessor.size());
  }
  // A DOS name holds no '=', so the name is what stands before " length=".
  const std::size_t at = line.find(" length=");
  if (at == 0 || at == std::string_view::npos) damage.fail("no log name and length");
  mark.log.assign(line.substr(0, at));
  std::string_view rest = line.substr(at);
  mark.length = number(take(rest, " length=", damage), damage);
  mark.head = hexNumber(take(rest, " head=", damage), damage);
  mark.tail = hexNumber(take(rest, " tail=", damage), damage);
  // The identity is optional but whole: once something follows the tail, both device and inode
  // must be there.
  if (!rest.empty()) {
    FileIdentity file;
    file.device = number(take(rest, " device=", damage), damage);
    file.inode = number(take(rest, " inode=", damage), damage);
    mark.file = file;
  }
  if (!rest.empty()) damage.fail("more after the inode");
  if (mark.role == LogMark::Role::Predecessor && !mark.file) {
    damage.fail("a predecessor without its device and inode");
  }
  return mark;
}

// Writes the fields in the order in which logMark() takes them, without the CR LF, which format()
// adds.
std::string line(const LogMark& mark) {
  std::string text = mark.role == LogMark::Role::Predecessor ? std::string(kPredecessor) : "";
  text += mark.log + " length=" + std::to_string(mark.length) +
          " head=" + Fingerprint::hex(mark.head) + " tail=" + Fingerprint::hex(mark.tail);
  if (mark.file) {
    text += " device=" + std::to_string(mark.file->device) +
            " inode=" + std::to_string(mark.file->inode);
  }
  return text;
}

// What a log line is known by in the file: its role and its log.
std::string place(const LogMark& mark) {
  // The prefix lets a log and its predecessor each have a line, while two lines of the same role
  // for one log clash.
  return (mark.role == LogMark::Role::Predecessor ? std::string(kPredecessor) : "") + mark.log;
}

// The length of the output's key when line is "pending <key> <mark>", the key
// of lower-case letters; 0 otherwise (a DOS name, which a pending log line
// begins with, is in upper case).
std::size_t outputKey(std::string_view line) {
  // "pending report bytes=5" gives 6. "pending run=" gives 0, as '=' and not a blank follows the
  // letters.
  if (!line.starts_with(kPending)) return 0;
  const std::string_view rest = line.substr(kPending.size());
  // Without this test the word before the log's name would pass for a key of 11 letters.
  if (rest.starts_with(kPredecessor)) return 0;  // a pending predecessor's line
  std::size_t n = 0;
  while (n < rest.size() && rest[n] >= 'a' && rest[n] <= 'z') ++n;
  return n < rest.size() && rest[n] == ' ' ? n : 0;
}

// The open file; nothing when there is none.
std::unique_ptr<File> openIfThere(FileSystem& files, const DosName& name) {
  try {
    return files.openRead(name);
  } catch (const Failure& failure) {
    // Only a file that is not there counts as none; other failures to open go on to the caller.
    if (failure.code() == ENOENT) return nullptr;
    throw;
  }
}

std::string tooLarge() {
  return "it is larger than the " + std::to_string(PositionFile::kMostBytes) +
         " bytes it can hold, so it is damaged";
}

DosName fileName(FileSystem& files, std::string_view verb) {
  return NameRules::canonical(PositionFile::kName, files, verb);
}

}  // namespace

std::string PositionFile::format(const Contents& contents) {
  std::string text;
  for (const LogMark& mark : contents.logs) text += line(mark) + "\r\n";
  // No value writes no line and an empty one writes "none", so parse() can tell the two apart.
  if (contents.stoodRun) {
    text += std::string(kStoodRun) +
            (contents.stoodRun->empty() ? std::string(kNoRun) : *contents.stoodRun) + "\r\n";
  }
  // pendingKeep has its place on this line, so it counts only together with a pendingRun.
  if (!contents.pendingRun.empty()) {
    text += std::string(kPendingRun) + contents.pendingRun +
            (contents.pendingKeep ? std::string(kKeep) : std::string()) + "\r\n";
  }
  {
    // Outputs go first, as parse() refuses a pending log that no output precedes.
    for (const OutputMark& output : contents.pendingOutputs) {
      text += std::string(kPending) + output.key + " " + output.mark + "\r\n";
    }
    for (const LogMark& mark : contents.pendingLogs) {
      text += std::string(kPending) + line(mark) + "\r\n";
    }
  }
  return text;
}

// The factor 2 is for the settled and the pending lines, of at most 161 bytes each; the last two
// terms are the byte-order mark's 3 bytes and the Ctrl-Z.
const std::uint64_t PositionFile::kMostBytes = kMostLines * kLongestLine * 2 + kPendingRunLine +
                                               kStoodRunLine + kPendingOutputLines +
                                               kByteOrderMark.size() + 1;

PositionFile::Contents PositionFile::parse(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // One Ctrl-Z is dropped; a second would remain as text without CR LF and be refused.
  if (text.ends_with(kCtrlZ)) text.remove_suffix(1);
  Contents contents;
  std::set<std::string> seen;
  std::set<std::string> seenPending;
  std::set<std::string> seenOutputs;
  for (int number = 1; !text.empty(); ++number) {
    const Damage damage(number);
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) damage.fail("no CR LF at its end");
    std::string_view current = text.substr(0, end);
    text.remove_prefix(end + 2);
    const std::size_t key = outputKey(current);
    // The order of these tests matters: "pending run=" also begins with "pending " and would
    // otherwise be taken for a pending log.
    if (current.starts_with(kStoodRun)) {
      if (contents.stoodRun || contents.pending() || !contents.pendingRun.empty()) {
        damage.fail("a stood run after the pending lines or twice");
      }
      const std::string_view run = current.substr(kStoodRun.size());
      // Called for its check alone; the digits are kept as text, and "none" as an empty string.
      if (run != kNoRun) hexNumber(run, damage);
      contents.stoodRun = std::string(run == kNoRun ? std::string_view() : run);
    } else if (current.starts_with(kPendingRun)) {
      if (!contents.pendingRun.empty() || contents.pending()) {
        damage.fail("a run's identity after other pending lines");
      }
      std::string_view run = current.substr(kPendingRun.size());
      contents.pendingKeep = run.ends_with(kKeep);
      // The suffix has to go before hexNumber(), which takes exactly 16 digits.
      if (contents.pendingKeep) run.remove_suffix(kKeep.size());
      hexNumber(run, damage);
      contents.pendingRun.assign(run);
    } else if (key != 0) {
      if (!contents.pendingLogs.empty()) damage.fail("a pending output after the pending logs");
      OutputMark output{std::string(current.substr(kPending.size(), key)),
                        std::string(current.substr(kPending.size() + key + 1))};
      if (!MarkFields::wellFormed(output.mark)) damage.fail("an output's mark is not name=value");
      if (output.key.size() > kLongestKey || output.mark.size() > kLongestMark) {
        damage.fail("an output's key or mark too long");
      }
      if (!seenOutputs.insert(output.key).second) damage.fail("a second pending output of a kind");
      if (contents.pendingOutputs.size() == kMostOutputs) damage.fail("too many pending outputs");
      contents.pendingOutputs.push_back(std::move(output));
    } else if (current.starts_with(kPending)) {
      // pending() is true once an output was read, so pending logs without one are refused.
      if (!contents.pending()) damage.fail("a pending log before the pending outputs");
      LogMark mark = logMark(current.substr(kPending.size()), damage);
      // Kept apart from seen, as a log may have both a settled line and a pending one.
      if (!seenPending.insert(place(mark)).second) damage.fail("a log named twice");
      contents.pendingLogs.push_back(std::move(mark));
    } else {
      if (contents.pending() || !contents.pendingRun.empty() || contents.stoodRun) {
        damage.fail("a log after the pending lines");
      }
      // A blank line is refused here too, as it holds no log name.
      LogMark mark = logMark(current, damage);
      if (!seen.insert(place(mark)).second) damage.fail("a log named twice");
      if (contents.logs.size() == kMostLines) damage.fail("more lines than the file holds");
      contents.logs.push_back(std::move(mark));
    }
  }
  return contents;
}

std::optional<PositionFile::Contents> PositionFile::read(FileSystem& files, bool historyHolds) {
  const DosName name = fileName(files, "read");
  std::string path;
  try {
    // Set before opening, so the handler below can name the host file when the failure carries no
    // path itself.
    path = files.hostPath(name);
    const std::unique_ptr<File> file = openIfThere(files, name);
    if (!file) return std::nullopt;
    // Its size is looked at before it is read, and what grows meanwhile is not
    // read beyond the bound.
    if (file->size() > kMostBytes) throw Failure("read", tooLarge());
    std::string text;
    char block[512];
    while (const std::size_t n = file->read(block, sizeof block)) {
      text.append(block, n);
      // Checked after each block, so a file that grows adds at most 512 bytes beyond the bound
      // before it is refused.
      if (text.size() > kMostBytes) throw Failure("read", tooLarge());
    }
    file->close();
    // Parsed inside the try, so damage also gets the advice on deleting the file.
    return parse(text);
  } catch (const Failure& failure) {
    throw Failure("read " + name.text(),
                  failure.reason() + std::string(historyHolds ? kFromHistory : kAfresh),
                  failure.hostPath().empty() ? path : failure.hostPath());
  }
}

void PositionFile::write(FileSystem& files, const Contents& contents) {
  TextWriter writer(files);
  writer.openOutput(kName);
  // commit() is reached only once the whole text was formatted and written; an exception before it
  // leaves it uncalled.
  writer.write(format(contents));
  writer.commit();
  writer.close();
}

}  // namespace quillbay

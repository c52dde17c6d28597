/*
 * Appends one message to QUILLBAY.ERR in an in-memory file system and compares the whole file with
 * the expected bytes. The rows vary what the file held before, or the message itself, while a
 * fixed clock keeps the date and time constant. What matters is that a new record starts on a
 * fresh line, whatever state the old text was left in.
 */
#include "run/ErrorLog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/StopFlag.h"
#include "testing/FakeClock.h"
#include "testing/MemoryFileSystem.h"
#include "testing/RecordingScreenOutput.h"
#include "testing/ScriptedKeys.h"

namespace quillbay {
namespace {

const std::string kCrLf = "\r\n";

// A record of 20 December 1993 at 23:59: the date, 6 blanks, the time, 9
// blanks, the message, then 79 dashes.
std::string record(const std::string& message) {
  return "12-20-93      23:59         " + message + kCrLf + std::string(79, '-') + kCrLf;
}

// CR LF is the one line ending accepted: after a lone CR or a lone LF a full CR LF is still added.
// A Ctrl-Z ends the old text, so it and the bytes behind it are dropped before the record is
// written. CR and LF inside a message become ^M and ^J, since they would otherwise split the
// record into more than two lines.
TEST(ErrorLogTest, EveryRecordIsTwoWholeLinesOnLinesOfTheirOwn) {
  const std::string missing = "QUILLBAY.DAT not found";
  // 70 bytes ending in CR LF just before the searched tail of 128 bytes, whose
  // first byte is the Ctrl-Z.
  const std::string crLfBeforeTail = std::string(70, 'a') + kCrLf + "\x1a" + std::string(127, 'b');
  // Same 200 byte layout, with the Ctrl-Z at offset 72, but the two bytes before it are not CR LF.
  // Telling the two cases apart takes a look at bytes 70 and 71, outside the 128 byte tail.
  const std::string tornBeforeTail = std::string(72, 'a') + "\x1a" + std::string(127, 'b');
  struct Case {
    const char* label;
    std::optional<std::string> before;
    std::string message;
    std::string after;
  } cases[] = {
      {"no file", std::nullopt, missing, record(missing)},
      {"empty file", "", missing, record(missing)},
      {"after a whole record", record(missing), missing, record(missing) + record(missing)},
      {"after a torn record", "12-20-93      23:5", missing,
       "12-20-93      23:5" + kCrLf + record(missing)},
      {"after a lone CR", "x\r", missing, "x\r" + kCrLf + record(missing)},
      {"after a lone LF", "x\n", missing, "x\n" + kCrLf + record(missing)},
      {"Ctrl-Z after CR LF", "old" + kCrLf + "\x1a", missing, "old" + kCrLf + record(missing)},
      {"Ctrl-Z after a torn line", "old\x1a", missing, "old" + kCrLf + record(missing)},
      {"Ctrl-Z as the first byte",
       "\x1a"
       "xyz",
       missing, record(missing)},
      {"CR LF just before the searched tail", crLfBeforeTail, missing,
       crLfBeforeTail.substr(0, 72) + record(missing)},
      {"torn line just before the searched tail", tornBeforeTail, missing,
       tornBeforeTail.substr(0, 72) + kCrLf + record(missing)},
      {"CR and LF of an extension", std::nullopt, "QUILLBAY could not find ACTIVITY.A\rB\nC\r\n",
       record("QUILLBAY could not find ACTIVITY.A^MB^JC^M^J")},
      {"other control bytes as they are", std::nullopt,
       "QUILLBAY could not find ACTIVITY.\x1b[2J\t^",
       record("QUILLBAY could not find ACTIVITY.\x1b[2J\t^")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryFileSystem files;
    // No value leaves the file absent, so append must create it; an empty string makes a file of
    // zero bytes.
    if (c.before) files.setFile("QUILLBAY.ERR", *c.before);
    // The 30 seconds are dropped, not rounded up: the record says 23:59.
    FakeClock clock({1993, 12, 20, 23, 59, 30, 0});
    ClockText clockText(clock);
    RecordingScreenOutput display;
    StopFlag stop;
    ScriptedKeys keys;
    Screen screen(display, clock, stop, keys);
    ErrorLog(files, clockText, screen).append(c.message);
    EXPECT_EQ(files.file("QUILLBAY.ERR"), c.after);
    // A handle left open by append would show up here even when the bytes are right.
    EXPECT_EQ(files.openFiles(), 0);
  }
}

}  // namespace
}  // namespace quillbay

/*
 * Feeds download names to NameWarnings and checks which of them draw a warning, how the line
 * quotes them and how repeats and floods are held down. A warning reaches the callback during
 * addName, which is why the byte tests can count lines without calling finish. The counts of names
 * past the limit come after all the warnings. Expected lines are built from the same pieces as the
 * cases, so a change of wording is made in one place.
 */
#include "run/NameWarnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbay {
namespace {

const std::string kLog = "C:\\BBS\\ACTIVITY.002 (/bbs/activity.002)";
const std::string kAtSign =
    "; the host may take its @ as the start of a display code, and the report keeps the name as "
    "it is";
const std::string kControl =
    "; a terminal that shows the report may act on its control bytes, and the report keeps the "
    "name as it is";

// The name is given as the line shows it: an ESC is passed here as the four characters \x1b, not
// as the byte.
std::string warning(const std::string& name, const std::string& why) {
  return "quillbay: warning: " + kLog + " has a download named \"" + name + "\"" + why;
}

std::vector<std::string> warningsFor(const std::vector<std::string>& names) {
  std::vector<std::string> lines;
  NameWarnings warnings([&](const std::string& line) { lines.push_back(line); });
  warnings.setLog(kLog);
  for (const std::string& name : names) warnings.addName(name);
  warnings.finish();
  warnings.finish();  // once per run
  return lines;
}

TEST(NameWarningsTest, NamesThatTheHostOrATerminalWouldActOn) {
  // The NUL case gives its length, since a string made from the bare literal would end at the NUL.
  // Bytes 0x7f and above are plain here: only an @ and bytes below 32 count.
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> lines;
  } cases[] = {
      {"plain names, blanks and high bytes", {"GAMES.ZIP", "A B", "CAF\x82", "\x7f~"}, {}},
      {"an @, once per name",
       {"A@B", "A@B", "@CLS@"},
       {warning("A@B", kAtSign), warning("@CLS@", kAtSign)}},
      {"ESC, BEL, a NUL and byte 31",
       {std::string("\x1b[2J"), "BEL\a", std::string("N\0L", 3), "\x1f"},
       {warning("\\x1b[2J", kControl), warning("BEL\\x07", kControl), warning("N\\x00L", kControl),
        warning("\\x1f", kControl)}},
      {"both: one warning of each kind",
       {"@\x1b"},
       {warning("@\\x1b", kAtSign), warning("@\\x1b", kControl)}},
  };
  for (const Case& c : cases) EXPECT_EQ(warningsFor(c.names), c.lines) << c.what;
}

TEST(NameWarningsTest, EveryByteAtEveryPlaceOfNamesOfEveryLength) {
  // Names are looked at eight bytes at a time: each byte value at each place of
  // names of 1 to 20 bytes, among plain letters.
  for (std::size_t length = 1; length <= 20; ++length) {
    for (std::size_t place = 0; place < length; ++place) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string name(length, 'A');
        // From 128 on the value is negative where char is signed, so a signed comparison with 32
        // would wrongly warn about it.
        name[place] = static_cast<char>(byte);
        int lines = 0;
        NameWarnings warnings([&](const std::string&) { ++lines; });
        warnings.addName(name);
        EXPECT_EQ(lines, byte < 32 || byte == '@' ? 1 : 0)
            << "length " << length << ", byte " << byte << " at " << place;
      }
    }
  }
  // Two neighbours, so that a borrow from one lane into the next cannot pass
  // for a warning.
  for (int first = 0; first < 256; ++first) {
    // The pair sits at indexes 7 and 8, the last of the first eight bytes and the one after them.
    // The check below asks for some line, not for one, as an @ beside a control byte draws two.
    for (int second = 0; second < 256; ++second) {
      std::string name = "ABCDEFG??";
      name[7] = static_cast<char>(first);
      name[8] = static_cast<char>(second);
      int lines = 0;
      NameWarnings warnings([&](const std::string&) { ++lines; });
      warnings.addName(name);
      const auto calls = [](int byte) { return byte < 32 || byte == '@'; };
      EXPECT_EQ(lines > 0, calls(first) || calls(second)) << first << " " << second;
    }
  }
}

TEST(NameWarningsTest, AtMostTwentyOfEachKindThenOneLineCountsTheRest) {
  std::vector<std::string> names;
  // A@0 to A@24 are 25 different names: 20 are warned about and 5 are only counted.
  for (int i = 0; i < 25; ++i) names.push_back("A@" + std::to_string(i));
  names.push_back("A@0");  // warned about already: not counted
  for (int i = 0; i < 21; ++i) names.push_back("\x07" + std::to_string(i % 21));
  // The literal is split because \x takes every hex digit that follows, so the digits 20 would
  // join the escape. This name was the 21st of its kind above, so it now counts a second time.
  names.push_back(
      "\x07"
      "20");  // past the twenty: counted each time
  const std::vector<std::string> lines = warningsFor(names);
  // 20 warnings for the @, 20 for control bytes and one counting line for each kind.
  ASSERT_EQ(lines.size(), 42u);
  EXPECT_EQ(lines[19], warning("A@19", kAtSign));
  EXPECT_EQ(lines[20], warning("\\x070", kControl));
  EXPECT_EQ(lines[39], warning("\\x0719", kControl));
  EXPECT_EQ(lines[40],
            "quillbay: warning: 5 more downloads with an @ in the name not warned about (the "
            "first 20 names are)");
  EXPECT_EQ(lines[41],
            "quillbay: warning: 2 more downloads with a control byte in the name not warned about "
            "(the first 20 names are)");
}

}  // namespace
}  // namespace quillbay

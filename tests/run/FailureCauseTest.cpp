/*
 * Checks the one-line texts that FailureCause builds from a Failure: how long names are cut, how
 * long a whole line may grow, what advice follows a name, and what a stop reports. The Failure
 * objects are made by hand from an operation, a reason and sometimes a path, so no file is
 * touched. cutNote() gives the advice that routed() can take as its last argument.
 */
#include "run/FailureCause.h"

#include <gtest/gtest.h>

#include <string>

#include "host/Failure.h"

namespace quillbay {
namespace {

// The limit counts the shown text, dots included. With 20, the dots leave 17 characters: 9 for the
// start and 8 for the end. With 14 they leave 6 and 5: "ab\x1b" fills the start, but the end has
// room only for "de", as the four characters of \x9b would make 6.
TEST(FailureCauseTest, ALongNameKeepsItsStartAndEndAroundDots) {
  struct Case {
    std::string bytes;
    std::size_t limit;
    std::string shown;
  } cases[] = {
      {"DAILYDL.BBS", 20, "DAILYDL.BBS"},
      {std::string(20, 'a'), 20, std::string(20, 'a')},
      {std::string(150, 'a') + "END", 20, "aaaaaaaaa...aaaaaEND"},
      {"/board/" + std::string(100, 'x') + "/DAILYDL.BBS", 30, "/board/xxxxxxx...x/DAILYDL.BBS"},
      // Escapes are whole or left out.
      {std::string(10, '\x01'), 13, "\\x01...\\x01"},
      {"ab\x1b" + std::string(30, 'c') +
           "\x9b"
           "de",
       14, "ab\\x1b...de"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureCause::shortened(c.bytes, c.limit), c.shown) << c.bytes;
  }
}

TEST(FailureCauseTest, LinesStayUnderOneKibibyteHoweverLongTheirNames) {
  const std::string longName = "C:\\BBS\\" + std::string(32 * 1024, 'N') + ".BBS";
  const std::string longPath = "/bbs/" + std::string(32 * 1024, 'n') + ".bbs";
  // The long name stands in both the operation and the reason, so cutting just one of them would
  // still break the limit.
  const Failure create("create " + longName, "it is " + longName + ", which the run reads",
                       longPath);
  const std::string message = "QUILLBAY could not find ACTIVITY." + std::string(5000, '\x1b');
  for (const std::string& line :
       {FailureCause::routed(create, message, FailureCause::cutNote(create, {longName})),
        FailureCause::unrecorded(create, message, create),
        FailureCause::shortened("quillbay: " + FailureCause::of(create),
                                FailureCause::kLineLimit)}) {
    // The added one leaves room for a line end within the 1024 bytes.
    EXPECT_LT(line.size() + 1, 1024u) << line;
    EXPECT_TRUE(line.starts_with("quillbay: ")) << line;
    EXPECT_NE(line.find("cannot create C:\\BBS\\NNN"), std::string::npos) << line;
    // The end of the name and the start of the path must both survive, which one cut through the
    // middle of the line would not ensure.
    EXPECT_NE(line.find("NNN.BBS: /bbs/nnn"), std::string::npos) << line;
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  }
  EXPECT_EQ(FailureCause::routed(create, message).substr(0, 60),
            "quillbay: cannot create C:\\BBS\\" + std::string(29, 'N'));
  EXPECT_TRUE(FailureCause::routed(create, message).ends_with("\\x1b\\x1b\")"));
}

// What the cause line adds about a name: how the rules read it and what to do.
// The failures are those the name rules and the host raise for these names.
TEST(FailureCauseTest, NotesSayHowANameWasReadAndWhatToDo) {
  const std::string rules = "the DOS name rules refuse it: ";
  const std::string cutRule =
      " (a DOS name keeps eight characters before its point and three after it)";
  // The link advice is expected only where a directory part breaks the rules; a bad file name gets
  // none.
  const auto link = [](const std::string& directory) {
    return "; reach the directory through a link with a DOS name, as \"ln -s " + directory +
           " WWW\" beside it makes, and name WWW in QUILLBAY.DAT";
  };
  struct Case {
    const char* what;
    Failure failure;
    std::string name;
    std::string note;
  } cases[] = {
      {"a cut directory that is not there",
       Failure("create public_html\\DAILYDL.BBS", "No such file or directory", "/bbs/PUBLIC_H.TML"),
       "public_html\\DAILYDL.BBS",
       "; \"public_html\" is read as PUBLIC_H.TML" + cutRule + link("public_html")},
      {"a cut file that is not there: no link",
       Failure("open ACTIVITY.0012", "No such file or directory", "/bbs/ACTIVITY.001"),
       "ACTIVITY.0012", "; \"ACTIVITY.0012\" is read as ACTIVITY.001" + cutRule},
      {"a refused directory",
       Failure("create C:web.old.1\\dl.BBS", rules + "part \"web.old.1\" holds two points"),
       "C:web.old.1\\dl.BBS", link("web.old.1")},
      {"a refused report name: no link",
       Failure("create NIGHTLYDL.BBS",
               rules + "part \"NIGHTLYDL.BBS\" has more than eight characters before its point"),
       "NIGHTLYDL.BBS", ""},
      {"the extension on the first line",
       Failure("create DAILYDL.Bbs.BBS", rules + "part \"DAILYDL.Bbs.BBS\" holds two points"),
       "DAILYDL.Bbs.BBS",
       "; the first line of QUILLBAY.DAT names the report without its extension, to which .BBS "
       "is added"},
      {"a failure of another file says nothing of this name",
       Failure("open ACTIVITY.001", rules + "part \"web.old.1\" holds two points"),
       "web.old.1\\dl.BBS", ""},
      {"a failure that is not the name's",
       Failure("create DAILYDL.BBS", "Permission denied", "/bbs"), "DAILYDL.BBS", ""},
  };
  for (const Case& c : cases) {
    // The name must belong to the failed operation: web.old.1\dl.BBS gets no note when opening
    // ACTIVITY.001 failed, though the reason mentions web.old.1. An empty note means there is
    // nothing to add.
    EXPECT_EQ(FailureCause::cutNote(c.failure, {c.name}), c.note) << c.what;
  }
}

// The flag tells whether the new report had already replaced the earlier one when the signal took
// effect.
TEST(FailureCauseTest, AStopSaysWhatBecameOfTheReport) {
  EXPECT_EQ(FailureCause::stopped("SIGTERM", false),
            "quillbay: stopped by SIGTERM; the report is left as it was");
  EXPECT_EQ(FailureCause::stopped("SIGINT", true),
            "quillbay: stopped by SIGINT; the new report is in place");
}

}  // namespace
}  // namespace quillbay

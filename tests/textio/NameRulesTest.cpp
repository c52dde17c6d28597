/*
 * Pins down how NameRules turns a name as given into a drive, the host directories in front and
 * the DOS parts behind them, and which names it refuses. The tests call canonical for the full
 * result or the Failure, cutParts for parts that would be shortened, and refusedDirectories for
 * directory parts that break a rule. The fixture's file system supplies the current drive and
 * directory that relative names start from.
 */
#include "textio/NameRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Failure.h"
#include "testing/MemoryFileSystem.h"

namespace quillbay {
namespace {

using Parts = std::vector<std::string>;

class NameRulesTest : public ::testing::Test {
 protected:
  MemoryFileSystem files;  // current directory {"board"} on drive C:
};

// A part without a point and longer than eight characters gets one after the eighth, and an
// extension is cut to three: ABCDEFGHIJKL becomes ABCDEFGH.IJK and loses its L. Bytes above 127
// pass unchanged, as only ASCII letters are raised.
TEST_F(NameRulesTest, CanonicalForms) {
  struct Case {
    std::string name;
    char drive;
    // What is left of the current directory in front of the parts. It is empty for a name that
    // starts at the root, and for ..\x, which climbs out of board.
    Parts hostPrefix;
    Parts parts;
  } cases[] = {
      {"QUILLBAY.DAT", 'C', {"board"}, {"QUILLBAY.DAT"}},
      {"quillbay.dat", 'C', {"board"}, {"QUILLBAY.DAT"}},
      {"ACTIVITY.0012", 'C', {"board"}, {"ACTIVITY.001"}},
      {"ACTIVITY.", 'C', {"board"}, {"ACTIVITY"}},
      {"ABCDEFGHIJKL", 'C', {"board"}, {"ABCDEFGH.IJK"}},
      {"ABCDEFGH.TXT", 'C', {"board"}, {"ABCDEFGH.TXT"}},
      {"ABCDEFGHI", 'C', {"board"}, {"ABCDEFGH.I"}},
      {"\\BBS\\DAILYDL.BBS", 'C', {}, {"BBS", "DAILYDL.BBS"}},
      {"/bbs/dailydl.bbs", 'C', {}, {"BBS", "DAILYDL.BBS"}},
      {"d:\\BBS\\X", 'D', {}, {"BBS", "X"}},
      {"c:x", 'C', {"board"}, {"X"}},
      {"..\\x", 'C', {}, {"X"}},
      {".\\x", 'C', {"board"}, {"X"}},
      {"a/./b", 'C', {"board"}, {"A", "B"}},
      {"a\\..\\b", 'C', {"board"}, {"B"}},
      {"\\a\\b\\..\\..\\c", 'C', {}, {"C"}},
      {"caf\x82\xe9.t\xfft", 'C', {"board"}, {"CAF\x82\xe9.T\xffT"}},
      {"my file", 'C', {"board"}, {"MY FILE"}},
  };
  for (const Case& c : cases) {
    DosName name = NameRules::canonical(c.name, files);
    EXPECT_EQ(name.drive, c.drive) << c.name;
    EXPECT_EQ(name.hostPrefix, c.hostPrefix) << c.name;
    EXPECT_EQ(name.parts, c.parts) << c.name;
  }
}

// The current directory comes from the host, so its parts keep their case, length and a + that
// would be refused in a given name. Each .. with no given part left to drop takes one host part
// away.
TEST_F(NameRulesTest, HostDirectoryPartsAreTakenAsGiven) {
  MemoryFileSystem host({"Home", "bbs.Night+Day"});
  DosName inside = NameRules::canonical("log", host);
  EXPECT_EQ(inside.hostPrefix, (Parts{"Home", "bbs.Night+Day"}));
  EXPECT_EQ(inside.parts, Parts{"LOG"});

  DosName above = NameRules::canonical("..\\log", host);
  EXPECT_EQ(above.hostPrefix, Parts{"Home"});
  EXPECT_EQ(above.parts, Parts{"LOG"});
}

// The reason is matched by a piece of its text, so a case can name the rule alone or the offending
// part as well. DAILYDLXX.BBS fails because a point put in after the eighth character would be a
// second one.
TEST_F(NameRulesTest, RefusedNamesFailTheOpenAndSayWhichRule) {
  const std::string longBase = "has more than eight characters before its point";
  const std::string twoPoints = "holds two points";
  const std::string leadingPoint = "begins with a point";
  const std::string aboveRoot = "climbs above the root";
  const std::string noName = "no file name is left";
  const std::string control = "holds a control byte";
  struct Case {
    std::string name;
    std::string rule;  // a part of the reason
  } cases[] = {
      {"DAILYDLXX.BBS", "part \"DAILYDLXX.BBS\" " + longBase},  // inserted point plus the given one
      {"DAILYDL  .BBS", longBase + " (it ends in blanks)"},
      {"\xEF\xBB\xBF"
       "DAILYDL.BBS",
       longBase + " (it begins with a UTF-8 byte-order mark)"},
      {"A.B.C", "part \"A.B.C\" " + twoPoints},
      {"ACTIVITY..", twoPoints},
      {".PROFILE", "part \".PROFILE\" " + leadingPoint},
      {"...", leadingPoint},
      {"..\\..\\x", aboveRoot},
      {"\\..\\x", aboveRoot},
      {"A\\\\B", "two separators in a row"},
      {"A//B", "two separators in a row"},
      {"A\\", "it ends in a separator"},
      {"", noName},
      {".", noName},
      {"C:", noName},
      {"C:\\", noName},
      {"x\\..", noName},
      {"A*B", "holds the refused character *"},
      {"A?B", "holds the refused character ?"},
      {"A\"B", "holds the refused character \""},
      {"A+B", "holds the refused character +"},
      {"A,B", "character ,"},
      {"A;B", "character ;"},
      {"A<B", "character <"},
      {"A=B", "character ="},
      {"A>B", "character >"},
      {"A[B", "character ["},
      {"A]B", "character ]"},
      {"A|B", "character |"},
      {"AB:C", "character :"},
      {":A", "character :"},
      {"<:A", "the drive letter is a refused character"},
      {"A\tB", control},
      {std::string("A\0B", 3), control},
      {"A\x1f", control},
      {"A*\\..\\X", "character *"},  // a refused part is refused even when climbed out of
      {"E:X", "no such drive"},      // relative name on a drive that does not exist
  };
  for (const Case& c : cases) {
    try {
      NameRules::canonical(c.name, files);
      // Reached only when nothing was thrown; it records the failure and lets the loop go on to
      // the remaining names.
      ADD_FAILURE() << "accepted: " << c.name;
    } catch (const Failure& failure) {
      // The operation repeats the name as the caller gave it, not a canonical form.
      EXPECT_EQ(failure.operation(), "open " + c.name);
      EXPECT_NE(failure.reason().find(c.rule), std::string::npos)
          << c.name << ": " << failure.reason();
    }
  }
  try {
    NameRules::canonical("DAILYDLXX.BBS", files, "create");
    ADD_FAILURE() << "accepted";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.operation(), "create DAILYDLXX.BBS") << "the caller's verb";
  }
}

TEST_F(NameRulesTest, CutPartsAreThoseRuleSixChangesBeyondCase) {
  using Cut = std::vector<std::pair<std::string, std::string>>;
  // Eight characters, a point and the remaining three: public_h and tml. The second part, nightdl,
  // changes in case only and is not listed.
  EXPECT_EQ(NameRules::cutParts("public_html\\nightdl"), (Cut{{"public_html", "PUBLIC_H.TML"}}));
  EXPECT_EQ(NameRules::cutParts("ACTIVITY.0012"), (Cut{{"ACTIVITY.0012", "ACTIVITY.001"}}));
  EXPECT_EQ(NameRules::cutParts("C:\\bbs\\..\\.\\dailydl.bbs"), Cut{});
  EXPECT_EQ(NameRules::cutParts("ACTIVITY."), Cut{}) << "the point alone names no extension";
  EXPECT_EQ(NameRules::cutParts("DAILYDLXX.BBS"), Cut{}) << "refused, not cut";
}

// The last part, a.b.c, holds two points but is the file name, so it is not listed. public_html is
// cut rather than refused, and .. is a step, not a name.
TEST_F(NameRulesTest, RefusedDirectoriesLeaveOutTheLastPart) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(NameRules::refusedDirectories("C:my.web.dir\\public_html\\..\\.www/a.b.c"),
            (Names{"my.web.dir", ".www"}));
  EXPECT_EQ(NameRules::refusedDirectories("\\BBS\\DAILYDL.BBS.BBS"), Names{});
}

}  // namespace
}  // namespace quillbay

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

TEST_F(NameRulesTest, CanonicalForms) {
  struct Case {
    std::string name;
    char drive;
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

TEST_F(NameRulesTest, HostDirectoryPartsAreTakenAsGiven) {
  MemoryFileSystem host({"Home", "bbs.Night+Day"});
  DosName inside = NameRules::canonical("log", host);
  EXPECT_EQ(inside.hostPrefix, (Parts{"Home", "bbs.Night+Day"}));
  EXPECT_EQ(inside.parts, Parts{"LOG"});

  DosName above = NameRules::canonical("..\\log", host);
  EXPECT_EQ(above.hostPrefix, Parts{"Home"});
  EXPECT_EQ(above.parts, Parts{"LOG"});
}

TEST_F(NameRulesTest, RefusedNamesFailTheOpen) {
  const std::string names[] = {
      "DAILYDLXX.BBS",                    // inserted point plus the given one
      "A.B.C",        "ACTIVITY..",       // second point in one part
      ".PROFILE",     "...",              // part beginning with a point
      "..\\..\\x",    "\\..\\x",          // above the root
      "A\\\\B",       "A\\",   "A//B",    // empty part
      "",             ".",     "C:",      // no file name left
      "C:\\",         "x\\..",
      "A*B",          "A?B",   "A\"B",  "A+B", "A,B", "A;B",
      "A<B",          "A=B",   "A>B",   "A[B", "A]B", "A|B",
      "AB:C",         ":A",    "A\tB",  std::string("A\0B", 3), "A\x1f",
      "A*\\..\\X",                        // a refused part is refused even when climbed out of
      "E:X",                              // relative name on a drive that does not exist
  };
  for (const std::string& name : names) {
    try {
      NameRules::canonical(name, files);
      ADD_FAILURE() << "accepted: " << name;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.operation(), "open " + name);
      EXPECT_FALSE(failure.reason().empty()) << name;
    }
  }
}

}  // namespace
}  // namespace quillbay

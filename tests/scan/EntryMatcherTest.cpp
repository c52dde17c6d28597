#include "scan/EntryMatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quillbay {
namespace {

// Lines are written with '_' standing for a blank.
std::string blanks(std::string text) {
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

class EntryMatcherTest : public ::testing::Test {
 protected:
  EntryMatcher matcher;
};

TEST_F(EntryMatcherTest, RecognisesEntriesByFixedPositions) {
  struct Case {
    const char* line;
    std::size_t length;
    char kind;         // 'E' entry, 'U' upload, 'N' near miss, '-' no marker
    const char* name;  // nullptr: not an entry
  } cases[] = {
      {"______*_File_[GAMES.ZIP]_xxxxxxxxxxxxxxxxxxxx", 45, 'E', "GAMES.ZIP"},
      {"______*_File_[BIGFILE1.ZIP]_xxxxxxxxxxxxxxxxxxxx", 48, 'E', "BIGFILE1.ZIP"},
      {"______*_File_[BIGFILE1.ZIP]", 27, 'E', "BIGFILE1.ZIP"},
      {"______*_File_[GAMES.ZIP]", 24, 'E', "GAMES.ZIP"},
      {"______*_File_[ABC]", 18, 'E', "ABC"},
      {"______*_File_[ABC]_xxxxxxxxxxxxxxxxxxxx", 39, 'E', "ABC"},
      {"______*_File_[AB]_xxxxxxxxxxxxxxxxxxxx", 38, 'N', nullptr},
      {"______*_File_[TOOLONGNAME.ZIP]_xxxxxxxxxxxxxxxxxxxx", 51, 'N', nullptr},
      {"______*_File_[GAMES.ZIP]_UPLOADED_xxxxxxxxxx", 44, 'U', nullptr},
      {"______*_File_[BIGFILE1.ZIP]_UPLOADED_xxxx", 41, 'U', nullptr},
      {"______*_File_[ABC]_UPLOADED_xxxxxxxxxxxxxx", 42, 'U', nullptr},
      {"______*_File_[ABCD]UPLOADED", 27, 'U', nullptr},
      {"______*_File_[GAMES.ZIP]_xxxUPLOADEDxxxx", 40, 'U', nullptr},
      {"______*_File_[GAMES.ZIP]_xxxxUPLOADEDxxxx", 41, 'E', "GAMES.ZIP"},
      {"______*_File_[GAMES.ZIP]_uploaded_xxxxxxxxxx", 44, 'E', "GAMES.ZIP"},
      {"______*_file_[GAMES.ZIP]_xxxxxxxxxxxxxxxxxxxx", 45, '-', nullptr},
      {"_____*_File_[GAMES.ZIP]_xxxxxxxxxxxxxxxxxxxx", 44, '-', nullptr},
      {"______*_FileX[GAMES.ZIP]_xxxxxxxxxxxxxxxxxxxx", 45, 'E', "GAMES.ZIP"},
      {"______*_File_[A_B]_xxxxxxxxxxxxxxxxxxxx", 39, 'E', "A B"},
      {"______*_File_[A.B]_x]xxxxxxxxxxxxxxxxxxxx", 41, 'E', "A.B] x"},
      {"______*_File]", 13, 'N', nullptr},
      // Passes the marker and the upload test but has no "]" in 18 to 27.
      {"______*_File_[GAMES.ZIP_xxxxxxxxxxxxxxxxxxxx", 44, 'N', nullptr},
      // A "]" in 18 to 27 without "[" at 14 is no download.
      {"______*_File__[GAMES.ZIP]_xxxxxxxxxxxxxxxxxxxx", 46, 'N', nullptr},
      // A window that would run past the end of the line is not compared.
      {"______*_File_[GAMES.ZIP]_xxxUPLOADE", 35, 'E', "GAMES.ZIP"},
      {"______*_File_[GAMES.ZIP_UPLOADE", 31, 'N', nullptr},
      {"______*_File_[GAMES.ZIP", 23, 'N', nullptr},
      {"______*_File_[ABC", 17, 'N', nullptr},
      {"", 0, '-', nullptr},
      // The marker alone is a near miss; a piece of it is no marker line.
      {"______*_File", 12, 'N', nullptr},
      {"______*_Fil", 11, '-', nullptr},
      {"______*_FILE_[GAMES.ZIP]", 24, '-', nullptr},
  };
  const std::string traps[] = {blanks("______*_File_["), blanks("______*_File_[GAMES.ZIP_UPLOADED"),
                               blanks("______*_File_[GAMES.ZIP]_xxxUPLOADED")};
  for (const Case& c : cases) {
    const std::string line = blanks(c.line);
    SCOPED_TRACE(line);
    ASSERT_EQ(line.size(), c.length);
    const EntryMatcher::Verdict verdict = matcher.classify(line);
    EXPECT_EQ("-EUN"[static_cast<int>(verdict.kind)], c.kind);
    // The padded test reads a fixed stretch whatever the length. Behind the
    // line lie bytes that would change the verdict if they counted: the rest
    // of the marker, the end of an "UPLOADED", closing brackets.
    for (const std::string& trap : traps) {
      std::string padded = line + trap.substr(std::min(line.size(), trap.size()));
      padded.resize(line.size() + EntryMatcher::kLookAhead, ']');
      const EntryMatcher::Verdict fromPadded =
          matcher.classifyPadded(std::string_view(padded.data(), line.size()));
      EXPECT_EQ(fromPadded.kind, verdict.kind) << "behind it: " << padded.substr(line.size());
      EXPECT_EQ(fromPadded.name, verdict.name);
    }
    if (c.name == nullptr) {
      EXPECT_NE(verdict.kind, EntryMatcher::Kind::Entry) << "got " << verdict.name;
    } else {
      EXPECT_EQ(verdict.kind, EntryMatcher::Kind::Entry);
      EXPECT_EQ(verdict.name, c.name);
    }
  }
}

TEST_F(EntryMatcherTest, NameIsAViewIntoTheLineAndNothingBeyondItIsRead) {
  // The line sits at the start of a larger buffer whose next bytes would make
  // it an upload; the matcher must not look past the line's own 24 bytes.
  const std::string buffer = blanks("______*_File_[GAMES.ZIP]_UPLOADED_xxxx");
  const std::string_view line(buffer.data(), 24);
  const EntryMatcher::Verdict verdict = matcher.classify(line);
  ASSERT_EQ(verdict.kind, EntryMatcher::Kind::Entry);
  EXPECT_EQ(verdict.name, "GAMES.ZIP");
  EXPECT_EQ(verdict.name.data(), buffer.data() + 14);
}

}  // namespace
}  // namespace quillbay

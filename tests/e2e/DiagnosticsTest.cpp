// What the real program tells the sysop on standard error: the cause of a
// routed failure on one line after the route's message is recorded, warnings
// about files it reads, and every byte of a name or extension escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "ProgramRun.h"
#include "RunFiles.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

// A std::string, not a literal, so that "001" + kCrLf joins text.
const std::string kCrLf = "\r\n";
// Recorded when the report cannot be created too, even though the configuration lists an
// extension. Only standard error then tells the real cause.
const std::string kNoExtensions = "QUILLBAY.DAT is missing ACTIVITY log extension(s)";

class DiagnosticsTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& bytes) {
    // Binary mode keeps CR, LF and other bytes as given. The stream is a temporary, so the file is
    // closed before the next statement and a later run sees all of it.
    std::ofstream(board.path() / name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const { return readWholeFile(board.path() / name); }
  // The names in the board directory.
  std::set<std::string> left() const { return namesIn(board.path()); }
  ProgramRun run() { return ProgramRun::of({QUILLBAY_BINARY}, board.path()); }

  // The board directory as the host names it, and as a DOS name shows it.
  std::string hostDir() const { return fs::canonical(board.path()).string(); }
  // Turns /tmp/b1 into C:\tmp\b1, with the letter case kept. The board must exist when this is
  // called, since fs::canonical throws on a missing path.
  std::string dosDir() const {
    std::string dos = "C:" + hostDir();
    for (char& c : dos) {
      if (c == '/') c = '\\';
    }
    return dos;
  }

  ScratchDir board;
};

// What a cause line says about a directory that a link with a short name reaches.
std::string linkHint(const std::string& directory) {
  return "; reach the directory through a link with a DOS name, as \"ln -s " + directory +
         " WWW\" beside it makes, and name WWW in QUILLBAY.DAT";
}

TEST_F(DiagnosticsTest, ReportPathMistakesSayWhichPartFailed) {
  struct Case {
    const char* name;
    std::string reportBase;
    std::string cause;  // the line on standard error up to the recorded message
  } cases[] = {
      {"a directory that does not exist", "NOSUCH\\NIGHTDL",
       "cannot create " + dosDir() + "\\NOSUCH\\NIGHTDL.BBS: " + hostDir() +
           "/NOSUCH: No such file or directory"},
      {"drive D:", "D:\\BBS\\NIGHTDL",
       "cannot create D:\\BBS\\NIGHTDL.BBS: no such drive (C: is the only one)"},
      {"a base of more than eight characters", "NIGHTLYDL",
       "cannot create NIGHTLYDL.BBS: the DOS name rules refuse it: part \"NIGHTLYDL.BBS\" has "
       "more than eight characters before its point"},
      {"out/NIGHTDL without out/", "out/NIGHTDL",
       "cannot create " + dosDir() + "\\OUT\\NIGHTDL.BBS: " + hostDir() +
           "/OUT: No such file or directory"},
      {"trailing blanks", "NIGHTDL  ",
       "cannot create NIGHTDL  .BBS: the DOS name rules refuse it: part \"NIGHTDL  .BBS\" has "
       "more than eight characters before its point (it ends in blanks)"},
      {"a byte-order mark", "\xEF\xBB\xBFNIGHTDL",
       "cannot create \\xef\\xbb\\xbfNIGHTDL.BBS: the DOS name rules refuse it: part "
       "\"\\xef\\xbb\\xbfNIGHTDL.BBS\" has more than eight characters before its point (it "
       "begins with a UTF-8 byte-order mark)"},
      // A directory that the rules cut or refuse can be reached through a link.
      {"a directory part of more than eight characters", "public_html\\NIGHTDL",
       "cannot create " + dosDir() + "\\PUBLIC_H.TML\\NIGHTDL.BBS: " + hostDir() +
           "/PUBLIC_H.TML: No such file or directory; \"public_html\" is read as PUBLIC_H.TML (a "
           "DOS name keeps eight characters before its point and three after it)" +
           linkHint("public_html")},
      {"a directory part with two points", "my.web.dir\\NIGHTDL",
       "cannot create my.web.dir\\NIGHTDL.BBS: the DOS name rules refuse it: part "
       "\"my.web.dir\" holds two points" +
           linkHint("my.web.dir")},
      {"a directory part that begins with a point", "C:.www/NIGHTDL",
       "cannot create C:.www/NIGHTDL.BBS: the DOS name rules refuse it: part \".www\" begins "
       "with a point" +
           linkHint(".www")},
      // The extension is added to the first line, which should not hold it.
      {"the first line ending in .BBS", "NIGHTDL.bbs",
       "cannot create NIGHTDL.bbs.BBS: the DOS name rules refuse it: part \"NIGHTDL.bbs.BBS\" "
       "holds two points; the first line of QUILLBAY.DAT names the report without its "
       "extension, to which .BBS is added"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(board.path());
    fs::create_directory(board.path());
    fs::create_directory(board.path() / "public_html");
    put("QUILLBAY.DAT", c.reportBase + kCrLf + "001" + kCrLf);
    put("ACTIVITY.001", "      * File [ONE.ZIP] downloaded" + kCrLf);

    ProgramRun result = run();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "quillbay: " + c.cause + " (recorded in QUILLBAY.ERR as \"" +
                              kNoExtensions + "\")\n");
    EXPECT_TRUE(isRecord(get("QUILLBAY.ERR"), kNoExtensions)) << get("QUILLBAY.ERR");
    EXPECT_EQ(left(), (std::set<std::string>{"QUILLBAY.DAT", "ACTIVITY.001", "QUILLBAY.ERR",
                                             "public_html"}));
  }
}

TEST_F(DiagnosticsTest, UnixTextFilesGetOneWarningAndAreReadByTheRules) {
  // Each file with LF line ends and no CR gets one warning, before the cause;
  // the route is the one the reading rules give without the warning.
  const std::string unixLog =
      "      * File [ONE.ZIP] downloaded\n      * File [TWO.ZIP] downloaded\n";
  const std::string dosLog = "      * File [ONE.ZIP] downloaded" + kCrLf;
  const std::string sed =
      " has LF line ends and no CR; its lines end only at a CR, so convert it "
      "with: sed -i 's/\\r*$/\\r/' ";
  auto warning = [&](const std::string& dos, const std::string& host) {
    return "quillbay: warning: " + dosDir() + "\\" + dos + " (" + hostDir() + "/" + host + ")" +
           sed + hostDir() + "/" + host + "\n";
  };
  // A log is the host's to write: no sed -i, which would leave the host writing
  // into the replaced file.
  auto logWarning = [&](const std::string& dos, const std::string& host) {
    return "quillbay: warning: " + dosDir() + "\\" + dos + " (" + hostDir() + "/" + host +
           ") has LF line ends and no CR; its lines end only at a CR, so set the host to write "
           "CR LF line ends (a log that the host writes is not to be converted: sed -i puts a new "
           "file in its place, and the host goes on writing into the old one)\n";
  };
  struct Case {
    const char* name;
    std::string config;
    std::string log;
    std::string message;  // the route's
    std::string warnings;
  } cases[] = {
      {"QUILLBAY.DAT", "DAILYDL\n001\n", dosLog, kNoExtensions,
       warning("QUILLBAY.DAT", "QUILLBAY.DAT")},
      {"the log", "DAILYDL\r\n001,MIA\r\n", unixLog, "QUILLBAY could not find ACTIVITY.MIA",
       logWarning("ACTIVITY.001", "activity.001")},
      {"both", "DAILYDL\n001\n", unixLog, kNoExtensions, warning("QUILLBAY.DAT", "QUILLBAY.DAT")},
      {"the log listed twice, under two spellings", "DAILYDL\r\n001,0012,MIA\r\n", unixLog,
       "QUILLBAY could not find ACTIVITY.MIA", logWarning("ACTIVITY.001", "activity.001")},
      {"a lone LF in a DOS file", "DAILYDL\r\n001\n,MIA\r\n", unixLog + "\r\n",
       "QUILLBAY could not find ACTIVITY.MIA", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(board.path());
    fs::create_directory(board.path());
    put("QUILLBAY.DAT", c.config);
    put("activity.001", c.log);

    ProgramRun result = run();
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(isRecord(get("QUILLBAY.ERR"), c.message)) << get("QUILLBAY.ERR");
    ASSERT_TRUE(result.err.starts_with(c.warnings)) << result.err;
    const std::string cause = result.err.substr(c.warnings.size());
    EXPECT_EQ(cause.find("quillbay: cannot "), 0u) << cause;
    EXPECT_EQ(cause.find('\n'), cause.size() - 1) << "one line after the warnings: " << cause;
    EXPECT_EQ(get("QUILLBAY.DAT"), c.config);
    EXPECT_EQ(get("activity.001"), c.log);
  }
}

TEST_F(DiagnosticsTest, ControlBytesOfAnExtensionReachStandardErrorEscapedOnOneLine) {
  // A quoted extension may hold ESC, CR and LF; the route records it, and
  // standard error shows each such byte as \xHH.
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf + "\"\x1b[2J\r\n\x9b\"" + kCrLf);
  // Lets the first slot open, so the quoted extension fails as a later slot and the message names
  // it.
  put("ACTIVITY.001", "x" + kCrLf);

  ProgramRun result = run();
  EXPECT_EQ(result.status, 1);
  // CR and LF appear in two forms: \x0d\x0a in the name, but ^M^J in the quoted message, since the
  // record already holds them that way. ESC and 0x9b are raw in the record and escaped only here.
  EXPECT_EQ(result.err,
            "quillbay: cannot open ACTIVITY.\\x1b[2J\\x0d\\x0a\\x9b: the DOS name rules refuse it: "
            "part \"ACTIVITY.\\x1b[2J\\x0d\\x0a\\x9b\" holds a control byte (recorded in "
            "QUILLBAY.ERR as \"QUILLBAY could not find ACTIVITY.\\x1b[2J^M^J\\x9b\")\n");
  EXPECT_NE(get("QUILLBAY.ERR").find("ACTIVITY.\x1b[2J^M^J\x9b\r\n---"), std::string::npos);
}

}  // namespace
}  // namespace quillbay

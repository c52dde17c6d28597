// Installs this build the way a sysop would, into a scratch prefix and as a
// Debian package, and runs the installed programs from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProgramRun.h"
#include "host/Version.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(QUILLBAY_SOURCE_DIR) / "tests/fixtures/view";

bool haveProgram(const char* name) {
  return ProgramRun::of({name, "--version"}, ".").status == 0;
}

// The text of a file written with gzip -n: the header names no file and holds
// no time stamp, so a rebuild gives the same bytes.
std::string gunzipReproducible(const fs::path& path) {
  const std::string bytes = readWholeFile(path);
  EXPECT_GE(bytes.size(), 10u) << path;
  if (bytes.size() < 10) return "";
  EXPECT_EQ(bytes.substr(0, 3), "\x1f\x8b\x08") << path << " is not gzip data";
  EXPECT_EQ(bytes[3] & 0x08, 0) << path << " carries its file name";
  EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << path << " carries a time stamp";
  const ProgramRun gunzip = ProgramRun::of({"gzip", "-dc", path.string()}, ".");
  EXPECT_EQ(gunzip.status, 0) << path << ": " << gunzip.err;
  return gunzip.out;
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(QUILLBAY_VIEW_BINARY).empty()) GTEST_SKIP() << "quillbay-view not built";
  }

  static void installInto(const fs::path& prefix) {
    const ProgramRun install = ProgramRun::of(
        {"cmake", "--install", QUILLBAY_BUILD_DIR, "--prefix", prefix.string()}, prefix);
    ASSERT_EQ(install.status, 0) << install.out << install.err;
  }

  // The installed tree under prefix holds both programs, both pages (gzipped),
  // the copyright file, the changelog and the systemd units, and the installed
  // viewer works on its own. bindir is where the installed system sees the
  // programs, which the service names.
  static void expectWorkingInstall(const fs::path& prefix, const std::string& bindir) {
    for (const char* program : {"bin/quillbay", "bin/quillbay-view"}) {
      const fs::path path = prefix / program;
      ASSERT_TRUE(fs::is_regular_file(path)) << path;
      EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none) << path;
    }
    for (const char* page : {"share/man/man1/quillbay.1.gz", "share/man/man1/quillbay-view.1.gz"}) {
      EXPECT_TRUE(gunzipReproducible(prefix / page).starts_with(".TH ")) << page;
    }
    EXPECT_TRUE(readWholeFile(prefix / "share/doc/quillbay/copyright")
                    .starts_with("Format: https://www.debian.org/doc/packaging-manuals/"
                                 "copyright-format/1.0/\n"));
    EXPECT_TRUE(gunzipReproducible(prefix / "share/doc/quillbay/changelog.Debian.gz")
                    .starts_with("quillbay (" QUILLBAY_VERSION "-1) "));
    const std::string service = readWholeFile(prefix / "lib/systemd/system/quillbay@.service");
    EXPECT_NE(service.find("\nWorkingDirectory=%f\n"), std::string::npos) << service;
    EXPECT_NE(service.find("\nExecStart=" + bindir + "/quillbay\n"), std::string::npos) << service;
    EXPECT_NE(readWholeFile(prefix / "lib/systemd/system/quillbay@.timer").find("\nOnCalendar="),
              std::string::npos);

    const std::string view = (prefix / "bin/quillbay-view").string();
    const ProgramRun version = ProgramRun::of({view, "--version"}, kFixtures);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quillbay-view " QUILLBAY_VERSION "\n");
    const ProgramRun shown =
        ProgramRun::of({view, "--color=always", "--bbs", "R&D <Board>", "allcodes.bbs"}, kFixtures);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, readWholeFile(kFixtures / "allcodes.ans"));
  }
};

TEST_F(InstallTest, CmakeInstallIntoAPrefix) {
  const ScratchDir prefix;
  installInto(prefix.path());
  expectWorkingInstall(prefix.path(), (prefix.path() / "bin").string());
}

// systemd loads the template for an instance such as quillbay@bbs from the
// same directory; verify also checks that ExecStart names an executable.
TEST_F(InstallTest, InstalledUnitsPassSystemdVerify) {
  if (!haveProgram("systemd-analyze")) GTEST_SKIP() << "no systemd-analyze";
  const ScratchDir prefix;
  installInto(prefix.path());
  const fs::path units = prefix.path() / "lib/systemd/system";
  const ProgramRun verify = ProgramRun::of({"systemd-analyze", "verify", "--man=no",
                                            (units / "quillbay@bbs.service").string(),
                                            (units / "quillbay@bbs.timer").string()},
                                           prefix.path());
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
  // Unknown keys and unparsable values are only warnings to verify.
  EXPECT_EQ(verify.err.find("quillbay@"), std::string::npos) << verify.err;
}

TEST_F(InstallTest, DebianPackage) {
  if (!haveProgram("dpkg-deb")) GTEST_SKIP() << "no dpkg-deb";
  const ScratchDir work;
  const fs::path packages = work.path() / "packages";
  const ProgramRun pack = ProgramRun::of(
      {"cpack", "-G", "DEB", "-B", packages.string()}, QUILLBAY_BUILD_DIR);
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  fs::path deb;
  for (const fs::directory_entry& entry : fs::directory_iterator(packages)) {
    if (entry.path().extension() == ".deb") deb = entry.path();
  }
  ASSERT_FALSE(deb.empty()) << pack.out;
  EXPECT_TRUE(deb.filename().string().starts_with("quillbay_" QUILLBAY_VERSION "-1_")) << deb;

  const fs::path root = work.path() / "root";
  const ProgramRun unpack = ProgramRun::of({"dpkg-deb", "-x", deb.string(), root.string()}, ".");
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  expectWorkingInstall(root / "usr", "/usr/bin");
  for (const char* program : {"usr/bin/quillbay", "usr/bin/quillbay-view"}) {
    const ProgramRun type = ProgramRun::of({"file", "-b", (root / program).string()}, ".");
    ASSERT_EQ(type.status, 0) << type.err;
    EXPECT_NE(type.out.find(", stripped"), std::string::npos) << program << ": " << type.out;
  }

  if (!haveProgram("lintian")) {
    GTEST_SKIP() << "the package's contents are right; lintian is not installed, so it was "
                    "not linted";
  }
  const ProgramRun lint = ProgramRun::of(
      {"lintian", "--fail-on", "error,warning", "--no-tag-display-limit", deb.string()}, ".");
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
}

}  // namespace
}  // namespace quillbay

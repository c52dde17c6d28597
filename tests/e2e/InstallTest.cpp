// Installs this build the way a sysop would, into a scratch prefix and as a
// Debian package, and runs the installed programs from there.
#include <gtest/gtest.h>

#include <filesystem>

#include "ProgramRun.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(QUILLBAY_SOURCE_DIR) / "tests/fixtures/view";

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(QUILLBAY_VIEW_BINARY).empty()) GTEST_SKIP() << "quillbay-view not built";
  }

  // The installed tree under root/prefix holds both programs and both pages,
  // and the installed viewer works on its own.
  static void expectWorkingInstall(const fs::path& prefix) {
    for (const char* program : {"bin/quillbay", "bin/quillbay-view"}) {
      const fs::path path = prefix / program;
      ASSERT_TRUE(fs::is_regular_file(path)) << path;
      EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none) << path;
    }
    for (const char* page : {"share/man/man1/quillbay.1", "share/man/man1/quillbay-view.1"}) {
      EXPECT_TRUE(readWholeFile(prefix / page).starts_with(".TH ")) << page;
    }
    const std::string view = (prefix / "bin/quillbay-view").string();
    const ProgramRun version = ProgramRun::of({view, "--version"}, kFixtures);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quillbay-view 1.15\n");
    const ProgramRun shown =
        ProgramRun::of({view, "--bbs", "R&D <Board>", "allcodes.bbs"}, kFixtures);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, readWholeFile(kFixtures / "allcodes.ans"));
  }
};

TEST_F(InstallTest, CmakeInstallIntoAPrefix) {
  const ScratchDir prefix;
  const ProgramRun install = ProgramRun::of(
      {"cmake", "--install", QUILLBAY_BUILD_DIR, "--prefix", prefix.path().string()},
      prefix.path());
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  expectWorkingInstall(prefix.path());
}

TEST_F(InstallTest, DebianPackageHoldsBothProgramsAndPages) {
  if (ProgramRun::of({"dpkg-deb", "--version"}, ".").status != 0) GTEST_SKIP() << "no dpkg-deb";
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
  EXPECT_TRUE(deb.filename().string().starts_with("quillbay_1.15_")) << deb;

  const fs::path root = work.path() / "root";
  const ProgramRun unpack = ProgramRun::of({"dpkg-deb", "-x", deb.string(), root.string()}, ".");
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  expectWorkingInstall(root / "usr");
}

}  // namespace
}  // namespace quillbay

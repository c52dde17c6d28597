// Installs this build the way a sysop would, into a scratch prefix and as a
// Debian package, and runs the installed programs from there.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "host/Version.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(QUILLBAY_SOURCE_DIR) / "tests/fixtures/view";

bool haveProgram(const char* name) { return ProgramRun::of({name, "--version"}, ".").status == 0; }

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
    // The installed pages name the version; the host's @-codes stand as written.
    for (const char* page : {"share/man/man1/quillbay.1.gz", "share/man/man1/quillbay-view.1.gz"}) {
      const std::string text = gunzipReproducible(prefix / page);
      EXPECT_NE(text.substr(0, text.find('\n')).find(" \"QUILLBAY " QUILLBAY_VERSION "\" "),
                std::string::npos)
          << page;
      EXPECT_TRUE(text.starts_with(".TH ")) << page;
      EXPECT_NE(text.find("@CLS@"), std::string::npos) << page;
    }
    EXPECT_TRUE(readWholeFile(prefix / "share/doc/quillbay/copyright")
                    .starts_with("Format: https://www.debian.org/doc/packaging-manuals/"
                                 "copyright-format/1.0/\n"));
    EXPECT_TRUE(gunzipReproducible(prefix / "share/doc/quillbay/changelog.Debian.gz")
                    .starts_with("quillbay (" QUILLBAY_VERSION "-1) "));
    const std::string service = readWholeFile(prefix / "lib/systemd/system/quillbay@.service");
    EXPECT_NE(service.find("\nWorkingDirectory=%f\n"), std::string::npos) << service;
    EXPECT_NE(service.find("\nExecStart=" + bindir + "/quillbay --incremental\n"),
              std::string::npos)
        << service;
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
  const ProgramRun verify = ProgramRun::of(
      {"systemd-analyze", "verify", "--man=no", (units / "quillbay@bbs.service").string(),
       (units / "quillbay@bbs.timer").string()},
      prefix.path());
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
  // Unknown keys and unparsable values are only warnings to verify.
  EXPECT_EQ(verify.err.find("quillbay@"), std::string::npos) << verify.err;

  // The sandbox rates 3.0 or less of systemd's 10 ("OK" or better).
  const ProgramRun security =
      ProgramRun::of({"systemd-analyze", "security", "--offline=yes", "--threshold=30",
                      (units / "quillbay@bbs.service").string()},
                     prefix.path());
  EXPECT_EQ(security.status, 0) << security.out << security.err;
}

// The value of the first "key=" line of a unit, or "".
std::string unitSetting(const std::string& unit, const std::string& key) {
  const std::size_t at = unit.find("\n" + key + "=");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 2;
  return unit.substr(from, unit.find('\n', from) - from);
}

// Runs a program as the service's sandbox would, as far as it can be had
// without systemd: the whole file system read-only but the board directory, an
// empty /tmp, no network, no new privileges, only the capabilities of the
// unit's bounding set and its umask. Arguments: the board, the bounding set
// for setpriv, the umask, then the program.
constexpr const char* kSandbox = R"(set -e
board=$1 caps=$2 mask=$3
shift 3
mount --bind "$board" "$board"
for m in $(awk '{print $5}' /proc/self/mountinfo | sort -u); do
  case $m in
    "$board" | /proc | /proc/* | /sys | /sys/* | /dev | /dev/*) ;;
    *) mount -o remount,bind,ro "$m" 2>/dev/null || true ;;
  esac
done
mount -t tmpfs -o mode=1777 tmpfs /tmp
if touch "$board/../outside" 2>/dev/null; then
  echo "sandbox: writable outside the board" >&2
  exit 99
fi
cd "$board"
umask "$mask"
exec setpriv --no-new-privs --inh-caps=-all --bounding-set="$caps" -- "$@"
)";

// The service's sandbox cannot be run here without a running systemd, so the
// program runs in its reproducible parts (see kSandbox): it needs to write
// nothing but the board directory, on a board of root's and on a private one
// of another user's, with the capabilities the unit leaves it.
TEST_F(InstallTest, ProgramRunsABoardInTheServiceSandbox) {
  if (::geteuid() != 0) GTEST_SKIP() << "the sandbox needs root";
  if (!haveProgram("unshare") || !haveProgram("setpriv")) GTEST_SKIP() << "no unshare or setpriv";
  if (ProgramRun::of({"unshare", "--mount", "--net", "true"}, ".").status != 0) {
    GTEST_SKIP() << "no mount or network namespace can be made here";
  }
  const ScratchDir prefix;
  installInto(prefix.path());
  const std::string unit = readWholeFile(prefix.path() / "lib/systemd/system/quillbay@.service");
  std::string caps = "-all";
  std::istringstream names(unitSetting(unit, "CapabilityBoundingSet"));
  for (std::string name; names >> name;) {
    ASSERT_TRUE(name.starts_with("CAP_")) << name;
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return std::tolower(c); });
    caps += ",+" + name.substr(4);
  }
  const std::string mask = unitSetting(unit, "UMask");
  ASSERT_EQ(mask, "0077");

  // Not under /tmp, which the sandbox replaces with a private one, as the unit
  // does: a board there is out of the service's reach.
  const fs::path build = fs::canonical(QUILLBAY_BUILD_DIR);
  if (build.string().starts_with("/tmp/")) {
    GTEST_SKIP() << "the build tree " << build << " lies under /tmp, which the sandbox replaces";
  }
  std::string pattern = (build / "sandbox.XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path boards = pattern;
  struct Removed {
    fs::path path;
    ~Removed() { fs::remove_all(path); }
  } removed{boards};
  const auto board = [&](const std::string& name, const std::string& config) {
    const fs::path dir = boards / name;
    fs::create_directory(dir);
    for (const char* log : {"activity.001", "ACTIVITY.002", "ACTIVITY.003"}) {
      fs::copy_file(fs::path(QUILLBAY_SOURCE_DIR) / "examples" / log, dir / log);
    }
    std::ofstream(dir / "QUILLBAY.DAT", std::ios::binary) << config;
    return dir;
  };
  // The program under test in place of the installed one, with the unit's arguments.
  std::vector<std::string> program{QUILLBAY_BINARY};
  std::istringstream execStart(unitSetting(unit, "ExecStart"));
  std::string argument;
  execStart >> argument;
  while (execStart >> argument) program.push_back(argument);
  const auto run = [&](const fs::path& dir) {
    std::vector<std::string> command{"unshare", "--mount",    "--net", "--propagation",
                                     "private", "sh",         "-c",    kSandbox,
                                     "sandbox", dir.string(), caps,    mask};
    command.insert(command.end(), program.begin(), program.end());
    return ProgramRun::of(command, dir);
  };

  const fs::path own = board("own", "DAILYDL\r\n001,002,003\r\n");
  const ProgramRun ownRun = run(own);
  EXPECT_EQ(ownRun.status, 0) << ownRun.err;
  EXPECT_TRUE(fs::is_regular_file(own / "QUILLBAY.POS"));
  EXPECT_EQ(fs::status(own / "DAILYDL.BBS").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  const fs::path others = board("others", "DAILYDL\r\n001,002,003\r\n");
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(others)) {
    ASSERT_EQ(::chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }
  ASSERT_EQ(::chown(others.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  fs::permissions(others, fs::perms::owner_all);
  const ProgramRun othersRun = run(others);
  EXPECT_EQ(othersRun.status, 0) << othersRun.err;
  // Made by the board's owner: root took that user's identity in the sandbox.
  struct stat report {};
  ASSERT_EQ(::stat((others / "DAILYDL.BBS").c_str(), &report), 0);
  EXPECT_EQ(report.st_uid, nobody->pw_uid);
  EXPECT_EQ(report.st_mode & 0777, 0600u);
  // So is the history, and nothing stays beside it.
  struct stat history {};
  ASSERT_EQ(::stat((others / "QUILLBAY.HIS").c_str(), &history), 0);
  EXPECT_EQ(history.st_uid, nobody->pw_uid);
  EXPECT_FALSE(fs::exists(others / "QUILLBAY.HIS-journal"));
}

TEST_F(InstallTest, DebianPackage) {
  if (!haveProgram("dpkg-deb")) GTEST_SKIP() << "no dpkg-deb";
  const ScratchDir work;
  const fs::path packages = work.path() / "packages";
  const ProgramRun pack =
      ProgramRun::of({"cpack", "-G", "DEB", "-B", packages.string()}, QUILLBAY_BUILD_DIR);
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
    // Neither the compiler's nor the C library's identification.
    const ProgramRun sections =
        ProgramRun::of({"readelf", "-S", "-W", (root / program).string()}, ".");
    ASSERT_EQ(sections.status, 0) << sections.err;
    EXPECT_EQ(sections.out.find(" .comment "), std::string::npos) << program;
  }

  // Removal stops and disables every board's timer: prerm takes away the
  // links that enabling an instance made, whatever the instance, and leaves
  // other units' links, a sysop's own template's, and everything on upgrade.
  const fs::path control = work.path() / "control";
  ASSERT_EQ(ProgramRun::of({"dpkg-deb", "-e", deb.string(), control.string()}, ".").status, 0);
  for (const char* script : {"postinst", "prerm", "postrm"}) {
    EXPECT_EQ(fs::status(control / script).permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                  fs::perms::others_read | fs::perms::others_exec)
        << script;
  }
  const fs::path system = work.path() / "system";
  const fs::path wants = system / "etc/systemd/system/timers.target.wants";
  const fs::path multiUser = system / "etc/systemd/system/multi-user.target.wants";
  fs::create_directories(wants);
  fs::create_directories(multiUser);
  const fs::path timer = "/lib/systemd/system/quillbay@.timer";
  fs::create_symlink(timer, wants / "quillbay@bbs.timer");
  fs::create_symlink(timer, wants / "quillbay@srv-my\\x2dbbs.timer");
  fs::create_symlink("/usr/lib/systemd/system/quillbay@.service",
                     multiUser / "quillbay@bbs.service");
  fs::create_symlink("/lib/systemd/system/apt-daily.timer", wants / "apt-daily.timer");
  fs::create_symlink("/etc/systemd/system/quillbay@.timer", wants / "quillbay@own.timer");
  const auto maintainer = [&](const char* script, const char* action) {
    const ProgramRun run = ProgramRun::of(
        {"env", "DPKG_ROOT=" + system.string(), "sh", (control / script).string(), action}, ".");
    EXPECT_EQ(run.status, 0) << script << " " << action << ": " << run.err;
  };
  maintainer("postinst", "configure");
  maintainer("prerm", "upgrade");
  EXPECT_EQ(namesIn(wants).size(), 4u);
  maintainer("prerm", "remove");
  maintainer("postrm", "remove");
  EXPECT_EQ(namesIn(wants), (std::set<std::string>{"apt-daily.timer", "quillbay@own.timer"}));
  EXPECT_EQ(namesIn(multiUser), std::set<std::string>{});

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

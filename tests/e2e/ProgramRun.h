// ProgramRun starts a program (looked up on PATH when named without a slash) in
// a chosen directory, with standard input from /dev/null or a chosen file, and
// collects its exit status, standard output and standard error, or sends it a
// signal and times its end; ScratchDir is a
// temporary directory removed afterwards.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillbay {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillbay-e2e.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The names of the entries of a directory.
inline std::set<std::string> namesIn(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

struct ProgramRun {
  int status = -1;  // the exit status; 128 + n when killed by signal n
  std::string out;
  std::string err;

  static ProgramRun of(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                       const std::filesystem::path& input = "/dev/null") {
    const ScratchDir capture;
    const std::string outPath = (capture.path() / "out").string();
    const std::string errPath = (capture.path() / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ProgramRun run;
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
      int wstatus = 0;
      while (::waitpid(pid, &wstatus, 0) < 0) {
      }
      run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readWholeFile(outPath);
    run.err = readWholeFile(errPath);
    return run;
  }

  // Starts a program without waiting for it, its output thrown away and its
  // standard error too unless errorFd names where it goes; returns its process
  // id, or -1 when it could not be started.
  static pid_t start(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                     int errorFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errorFd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
    } else {
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // A program started at once and sent signal after at, and the moment it
  // ended; one that does not end on the signal is killed two seconds after it.
  struct Signalled {
    int status = -1;  // as in ProgramRun::status
    std::chrono::steady_clock::duration afterSignal{};
    bool aliveAtSignal = false;
  };
  static Signalled signalled(const std::vector<std::string>& argv,
                             const std::filesystem::path& directory, std::chrono::milliseconds at,
                             int signal) {
    using Steady = std::chrono::steady_clock;
    Signalled timed;
    const pid_t pid = start(argv, directory);
    if (pid < 0) return timed;
    std::this_thread::sleep_for(at);
    siginfo_t info{};
    const auto running = [&] {
      return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
             info.si_pid == 0;
    };
    timed.aliveAtSignal = running();
    const Steady::time_point sent = Steady::now();
    ::kill(pid, signal);
    while (running() && Steady::now() - sent < std::chrono::seconds(2))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    timed.afterSignal = Steady::now() - sent;
    ::kill(pid, SIGKILL);
    timed.status = waitFor(pid);
    return timed;
  }

  // The exit status of a started program, as in ProgramRun::status.
  static int waitFor(pid_t pid) {
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0) {
      if (errno != EINTR) return -1;
    }
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
};

// Whether strace is installed and may trace here.
inline bool straceMayTrace() {
  return ProgramRun::of({"strace", "-o", "/dev/null", "true"}, ".").status == 0;
}

}  // namespace quillbay

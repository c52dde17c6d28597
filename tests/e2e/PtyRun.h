// PtyRun starts a program on a pseudo-terminal of 25 x 80 that the test holds,
// in a process group of its own (so that it can be stopped and continued as a
// shell's job is), with standard error into a file or on the terminal. A thread keeps reading what
// the program writes, so that the terminal never fills up unless the test stops
// its output as Ctrl-S does.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillbay {

// How a PtyRun starts its program.
struct PtyStart {
  // What follows the program's name.
  std::vector<std::string> arguments = {};
  // Extra NAME=value entries, over the test's own environment with TERM=xterm.
  std::vector<std::string> environment = {};
  // The terminal's output is stopped by a Ctrl-S typed before the program starts.
  bool outputStopped = false;
  // The program runs in a session of its own with the terminal as its
  // controlling terminal, so that the keys that make signals (Ctrl-C, Ctrl-\)
  // make them; a stop there is no stop, as in any orphaned process group.
  bool controlling = false;
  // Standard error goes to the terminal too, as from a shell, not into a file.
  bool errorsOnTerminal = false;
};

class PtyRun {
 public:
  using Clock = std::chrono::steady_clock;

  PtyRun(const std::string& program, const std::filesystem::path& directory, PtyStart start = {}) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) return;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(slave, TIOCSWINSZ, &size);
    termios modes{};
    ::tcgetattr(slave, &modes);
    modes.c_iflag |= IXON;  // Ctrl-S written by the test stops the output
    ::tcsetattr(slave, TCSANOW, &modes);
    startModes_ = modes;
    if (start.outputStopped) {
      stopOutput();
      // The terminal takes the key in its own time.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    std::vector<std::string> entries = start.environment;
    entries.emplace_back("TERM=xterm");
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      if (!entry.starts_with("NO_COLOR=")) entries.emplace_back(entry);
    }
    // The first entry of a name is the one the program sees.
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string errPath = (directory / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string slaveName = ::ptsname(master_);
    if (start.controlling) {
      // Opened again in the new session, it becomes its controlling terminal.
      posix_spawn_file_actions_addclose(&actions, slave);
      posix_spawn_file_actions_addopen(&actions, 0, slaveName.c_str(), O_RDWR, 0);
      posix_spawn_file_actions_adddup2(&actions, 0, 1);
    } else {
      posix_spawn_file_actions_adddup2(&actions, slave, 0);
      posix_spawn_file_actions_adddup2(&actions, slave, 1);
    }
    if (start.errorsOnTerminal) {
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
      posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    }
    posix_spawn_file_actions_addclose(&actions, master_);
    if (!start.controlling) posix_spawn_file_actions_addclose(&actions, slave);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes,
                             start.controlling ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    start.arguments.insert(start.arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : start.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0)
      pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(slave);
    if (pid_ > 0) reader_ = std::thread([this] { collect(); });
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;
  ~PtyRun() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::kill(pid_, SIGCONT);
      int ignored = 0;
      ::waitpid(pid_, &ignored, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) ::close(master_);
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  std::string output() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }
  std::size_t outputSize() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return output_.size();
  }
  // Waits until text appears in the output after its first `from` bytes.
  bool waitForOutput(std::string_view text, Clock::duration timeout, std::size_t from = 0) {
    const Clock::time_point deadline = Clock::now() + timeout;
    do {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (output_.size() > from && output_.find(text, from) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (Clock::now() < deadline);
    return false;
  }

  // Ctrl-S and Ctrl-Q typed at the terminal: its output stops and goes on.
  void stopOutput() { typeKeys("\x13"); }
  void resumeOutput() { typeKeys("\x11"); }
  // Keys typed at once, as a paste arrives.
  void typeKeys(std::string_view keys) {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return;
  }
  // What was typed and is still waiting to be read from the terminal, as a
  // shell would find it after the program.
  std::string pendingInput() const {
    std::string pending;
    const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) return "<no terminal>";
    termios before{};
    ::tcgetattr(slave, &before);
    termios modes = before;
    modes.c_lflag &= static_cast<tcflag_t>(~ICANON);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    ::tcsetattr(slave, TCSANOW, &modes);
    char buffer[256];
    for (ssize_t n; (n = ::read(slave, buffer, sizeof buffer)) > 0;) {
      pending.append(buffer, static_cast<std::size_t>(n));
    }
    ::tcsetattr(slave, TCSANOW, &before);
    ::close(slave);
    return pending;
  }

  void signal(int number) { ::kill(pid_, number); }

  // The terminal's settings as the program left them.
  termios modes() const {
    termios now{};
    ::tcgetattr(master_, &now);
    return now;
  }
  // The settings that the terminal was started with.
  const termios& startModes() const { return startModes_; }

  // The exit status (128 + n when killed by signal n), or nothing when the
  // program is still running after timeout.
  std::optional<int> waitExit(Clock::duration timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!status_) {
      int wstatus = 0;
      const pid_t done = ::waitpid(pid_, &wstatus, WNOHANG);
      if (done == pid_) {
        status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        break;
      }
      if (Clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Once the program is gone, everything it wrote is collected before the
    // output is looked at.
    if (status_ && reader_.joinable()) reader_.join();
    return status_;
  }
  // Waits until what a stopped program wrote has been collected: the output no
  // longer grows for 20 ms (a second at most).
  void settle() {
    std::size_t seen = outputSize();
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const std::size_t now = outputSize();
      if (now == seen) return;
      seen = now;
    }
  }
  // True once the program has stopped (as by SIGTSTP) within timeout.
  bool waitStopped(Clock::duration timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    do {
      int wstatus = 0;
      const pid_t done = ::waitpid(pid_, &wstatus, WNOHANG | WUNTRACED);
      if (done == pid_ && WIFSTOPPED(wstatus)) return true;
      if (done == pid_) {
        status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    } while (Clock::now() < deadline);
    return false;
  }

 private:
  void collect() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // EIO once the program and every copy of the slave are gone
      const std::lock_guard<std::mutex> lock(mutex_);
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  int master_ = -1;
  termios startModes_{};
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
};

}  // namespace quillbay

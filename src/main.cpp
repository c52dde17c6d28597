// quillbay: writes the board's daily download report. main() only reads the
// arguments, enters the board as its owner, and wires the host adapters
// (files, clock, terminal, signals) into the program with one call, whose
// exit status it passes on.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "console/Screen.h"
#include "host/ErrorOutput.h"
#include "host/Failure.h"
#include "host/StopFlag.h"
#include "host/posix/BoardOwner.h"
#include "host/posix/FdTerminalSink.h"
#include "host/posix/PosixFileSystem.h"
#include "host/posix/PosixKeyWatch.h"
#include "host/posix/PosixPathReader.h"
#include "host/posix/PosixSignals.h"
#include "host/posix/SystemClock.h"
#include "run/CommandLine.h"
#include "run/FailureCause.h"
#include "run/Program.h"
#include "run/RunSequence.h"
#include "terminal/TerminalCapability.h"
#include "terminal/TerminalPresenter.h"

namespace {

constexpr int kUsageStatus = 2;

void sayError(const std::string& line) {
  using quillbay::FailureCause;
  std::cerr << FailureCause::shortened(line, FailureCause::kLineLimit) << '\n' << std::flush;
}

// A suspension gives the terminal back, stops, and draws the whole screen anew
// on a terminal that may have changed size meanwhile.
class TerminalSuspension : public quillbay::StopFlag::Suspension {
 public:
  TerminalSuspension(quillbay::TerminalPresenter& presenter, quillbay::FdTerminalSink& terminal,
                     quillbay::PosixKeyWatch& keys)
      : presenter_(presenter), terminal_(terminal), keys_(keys) {}
  void suspend() override {
    presenter_.leave();
    keys_.leave();
    quillbay::PosixSignals::stopHere();
    keys_.resume();
    const auto [rows, columns] = terminal_.size();
    presenter_.resume(rows, columns);
  }

 private:
  quillbay::TerminalPresenter& presenter_;
  quillbay::FdTerminalSink& terminal_;
  quillbay::PosixKeyWatch& keys_;
};

// The host's adapters as the program takes them; the terminal is set up when
// the run asks for its screen.
class PosixHost final : public quillbay::ProgramHost {
 public:
  PosixHost(quillbay::StopFlag& stop, quillbay::FdTerminalSink& errorSink,
            quillbay::ErrorOutput& errors)
      : stop_(stop),
        errorSink_(errorSink),
        errors_(errors),
        files_(stop, nullptr),
        trialFiles_(stop, nullptr) {
    trialFiles_.keepLeftovers();
  }
  ~PosixHost() override { stop_.onSuspend(nullptr); }

  quillbay::FileSystem& files() override { return files_; }
  quillbay::BoardDirectory& board() override { return files_; }
  quillbay::FileSystem& trialFiles() override { return trialFiles_; }
  quillbay::Clock& clock() override { return clock_; }
  quillbay::StopFlag& stop() override { return stop_; }
  std::ostream& out() override { return std::cout; }
  quillbay::ErrorOutput& errors() override { return errors_; }

  quillbay::Screen& openScreen() override {
    using namespace quillbay;
    terminal_ = std::make_unique<FdTerminalSink>(STDOUT_FILENO, &stop_);
    // The screen is drawn only where someone can see it.
    const auto output = TerminalCapability::fromEnvironment(terminal_->isTerminal());
    const auto [rows, columns] = terminal_->size();
    presenter_ = std::make_unique<TerminalPresenter>(*terminal_, clock_, output.drawsScreen(), rows,
                                                     columns, output.coloured());
    // A key typed at the terminal ends the holds; none reaches the shell.
    keys_ = std::make_unique<PosixKeyWatch>(output.drawsScreen());
    suspension_ = std::make_unique<TerminalSuspension>(*presenter_, *terminal_, *keys_);
    stop_.onSuspend(suspension_.get());
    // The files tell the presenter before each wait, so that what is drawn
    // reaches the terminal first.
    screenFiles_ = std::make_unique<PosixFileSystem>(stop_, presenter_.get());
    screen_ = std::make_unique<Screen>(*presenter_, clock_, stop_, *keys_);
    // Causes, warnings and the report of an unrouted failure wait until the
    // terminal is restored when they would go to the terminal the screen is
    // drawn on, so that the screen does not draw over them.
    if (output.drawsScreen() && errorSink_.isTerminal()) errors_.hold();
    return *screen_;
  }
  quillbay::FileSystem& screenFiles() override { return *screenFiles_; }
  void closeScreen(const quillbay::Screen& screen) override {
    presenter_->finish(screen.cells(), screen.cursorRow(), screen.cursorColumn());
    keys_->giveBack();
    stop_.onSuspend(nullptr);
  }

  std::string signalName(int signal) override { return quillbay::PosixSignals::name(signal); }
  void reraise(int signal) override { quillbay::PosixSignals::reraise(signal); }

 private:
  quillbay::StopFlag& stop_;
  quillbay::FdTerminalSink& errorSink_;
  quillbay::ErrorOutput& errors_;
  quillbay::SystemClock clock_;
  quillbay::PosixFileSystem files_;
  quillbay::PosixFileSystem trialFiles_;
  std::unique_ptr<quillbay::FdTerminalSink> terminal_;
  std::unique_ptr<quillbay::TerminalPresenter> presenter_;
  std::unique_ptr<quillbay::PosixKeyWatch> keys_;
  std::unique_ptr<TerminalSuspension> suspension_;
  std::unique_ptr<quillbay::PosixFileSystem> screenFiles_;
  std::unique_ptr<quillbay::Screen> screen_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace quillbay;
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine line(arguments);
  switch (line.action()) {
    case CommandLine::Action::Usage:
      sayError("quillbay: " + line.problem());
      std::cerr << CommandLine::kUsage << std::flush;
      return kUsageStatus;
    case CommandLine::Action::Help:
      std::cout << CommandLine::kUsage << CommandLine::kHelp << std::flush;
      return 0;
    case CommandLine::Action::Version:
      std::cout << CommandLine::kVersion << std::flush;
      return 0;
    case CommandLine::Action::Run:
    case CommandLine::Action::Check:
    case CommandLine::Action::Rank:
      break;
  }
  // The board directory as -C gives it, and who works there: decided on the
  // directory held open, before any of the board's files is opened. Root in
  // a board of another user's works as that user.
  BoardOwner owner;
  try {
    owner = BoardOwner::enter(line.directories());
    owner.become();
  } catch (const Failure& failure) {
    sayError(FailureCause::line(failure));
    return RunSequence::kUnrouted;
  }

  // The patterns files are named as the sysop's shell names them.
  RankRequest request;
  request.windows = line.windows();
  request.top = line.top();
  request.bulletin = line.bulletin();
  for (const std::string& pattern : line.excluded()) request.exclusions.add(pattern);
  for (const std::string& file : line.exclusionFiles()) {
    try {
      std::string text;
      PosixPathReader(file).read([&](std::string_view block) {
        text += block;
        return true;
      });
      request.exclusions.addLines(text);
    } catch (const Failure& failure) {
      sayError(FailureCause::line(failure));
      return kUsageStatus;
    }
  }

  StopFlag stop;
  PosixSignals::install(stop);
  // From here on, standard error never keeps the run waiting.
  FdTerminalSink errorSink(STDERR_FILENO, &stop);
  ErrorOutput errors(errorSink);
  PosixHost host(stop, errorSink, errors);
  return Program::run(line, request, owner.description(), host);
}

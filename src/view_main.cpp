// quillbay-view: shows a display file on the terminal the way the board shows it
// to callers, or writes it as an HTML page. Exit status 0 when shown, 1 when the
// file cannot be read or the output fails, 2 for a wrong command line, 130 when
// the sysop stopped it with Ctrl-C at a pause.
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "host/Failure.h"
#include "host/posix/FdTerminalSink.h"
#include "host/posix/PosixKeyboard.h"
#include "host/posix/PosixPathReader.h"
#include "terminal/TerminalCapability.h"
#include "view/AtCodeParser.h"
#include "view/HtmlPage.h"
#include "view/TerminalPage.h"
#include "view/ViewCommandLine.h"

namespace {

// Display files are a few kilobytes; anything past this is not one.
constexpr std::size_t kLargestFile = 16 * 1024 * 1024;

// The status of a run stopped by Ctrl-C, as the shell gives for SIGINT.
constexpr int kStoppedAtPause = 130;

void say(int fd, std::string_view text) { quillbay::FdTerminalSink(fd).send(text); }

}  // namespace

int main(int argc, char** argv) {
  using quillbay::ViewCommandLine;
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ViewCommandLine line(arguments);
  switch (line.action()) {
    case ViewCommandLine::Action::Usage:
      say(STDERR_FILENO, "quillbay-view: " + line.problem() + "\n");
      say(STDERR_FILENO, ViewCommandLine::kUsage);
      return 2;
    case ViewCommandLine::Action::Help:
      say(STDOUT_FILENO, ViewCommandLine::kUsage);
      say(STDOUT_FILENO, ViewCommandLine::kHelp);
      return 0;
    case ViewCommandLine::Action::Version:
      say(STDOUT_FILENO, ViewCommandLine::kVersion);
      return 0;
    case ViewCommandLine::Action::Show:
      break;
  }
  try {
    const quillbay::PosixPathReader reader(kLargestFile);
    const std::string file =
        line.readsStandardInput() ? reader.readStandardInput() : reader.readFile(line.file());
    quillbay::FdTerminalSink out(STDOUT_FILENO);
    if (line.html()) {
      quillbay::HtmlPage page(line.pageTitle(), line.boardName());
      quillbay::AtCodeParser(page).parse(file);
      if (!out.send(page.page())) {
        throw quillbay::Failure("write standard output", "the output refused the bytes");
      }
    } else {
      const bool coloured =
          line.coloured(quillbay::TerminalCapability::fromEnvironment(out.isTerminal()));
      quillbay::PosixKeyboard keyboard;
      quillbay::TerminalPage screen(
          out, keyboard, line.boardName(),
          coloured ? quillbay::TerminalPage::Style::Coloured : quillbay::TerminalPage::Style::Plain);
      if (!quillbay::AtCodeParser(screen).parse(file)) return kStoppedAtPause;
    }
  } catch (const std::exception& e) {
    say(STDERR_FILENO, std::string("quillbay-view: ") + e.what() + "\n");
    return 1;
  }
  return 0;
}

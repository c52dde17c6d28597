// quillbay-view: shows a display file on the terminal the way the board shows it
// to callers, or writes it as an HTML page. Exit status 0 when shown, 1 when the
// file cannot be read or the output fails, 2 for a wrong command line, 130 when
// the sysop stopped it with Ctrl-C at a pause. A stop signal at a pause ends it
// as that signal does, once the prompt's line is ended.
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "host/Failure.h"
#include "host/PrintableText.h"
#include "host/posix/FdTerminalSink.h"
#include "host/posix/PosixKeyboard.h"
#include "host/posix/PosixPathReader.h"
#include "host/posix/PosixSignals.h"
#include "terminal/TerminalCapability.h"
#include "view/AtCodeParser.h"
#include "view/HtmlPage.h"
#include "view/TerminalPage.h"
#include "view/ViewCommandLine.h"

namespace {

// The status of a run stopped by Ctrl-C, as the shell gives for SIGINT.
constexpr int kStoppedAtPause = 130;

void say(int fd, std::string_view text) { quillbay::FdTerminalSink(fd).send(text); }

// A line about what went wrong: names from the command line may hold control
// bytes, which never reach the terminal as they are.
void sayError(const std::string& line) {
  say(STDERR_FILENO, quillbay::PrintableText::escape(line) + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  using quillbay::ViewCommandLine;
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ViewCommandLine line(arguments);
  switch (line.action()) {
    case ViewCommandLine::Action::Usage:
      sayError("quillbay-view: " + line.problem());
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
    quillbay::PosixPathReader file = line.readsStandardInput()
                                         ? quillbay::PosixPathReader::standardInput()
                                         : quillbay::PosixPathReader(line.file());
    quillbay::FdTerminalSink out(STDOUT_FILENO);
    quillbay::PosixKeyboard keyboard;
    std::unique_ptr<quillbay::AtCodeSink> page;
    if (line.html()) {
      page = std::make_unique<quillbay::HtmlPage>(out, line.pageTitle(), line.boardName());
    } else {
      const bool coloured =
          line.coloured(quillbay::TerminalCapability::fromEnvironment(out.isTerminal()));
      page = std::make_unique<quillbay::TerminalPage>(out, keyboard, line.boardName(),
                                                      coloured
                                                          ? quillbay::TerminalPage::Style::Coloured
                                                          : quillbay::TerminalPage::Style::Plain);
    }
    // The file is shown as it is read, a block at a time.
    quillbay::AtCodeParser parser(*page);
    file.read([&parser](std::string_view block) { return parser.feed(block); });
    if (!parser.end()) {
      if (const int signal = keyboard.stopSignal()) quillbay::PosixSignals::reraise(signal);
      return kStoppedAtPause;
    }
  } catch (const std::exception& e) {
    sayError(std::string("quillbay-view: ") + e.what());
    return 1;
  }
  return 0;
}

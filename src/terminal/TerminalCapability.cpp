/*
 * Works out once, at construction, whether a screen may be drawn and coloured; an unset variable
 * is read as empty text.
 */
#include "terminal/TerminalCapability.h"

#include <cstdlib>

namespace quillbay {

namespace {

std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

// Members initialise in declaration order: drawsScreen_ must stay declared before coloured_, which
// reads it.
TerminalCapability::TerminalCapability(bool outputIsTerminal, std::string_view term,
                                       std::string_view noColour)
    : drawsScreen_(outputIsTerminal && !term.empty() && term != "dumb"),
      coloured_(drawsScreen_ && noColour.empty()) {}

TerminalCapability TerminalCapability::fromEnvironment(bool outputIsTerminal) {
  return TerminalCapability(outputIsTerminal, variable("TERM"), variable("NO_COLOR"));
}

}  // namespace quillbay

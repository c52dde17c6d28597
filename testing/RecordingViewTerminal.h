// RecordingViewTerminal is the viewer's terminal double: the output and the
// keyboard in one, recording each send as one entry and "<key>" for each wait,
// in the order they happened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/Keyboard.h"
#include "host/TerminalSink.h"

namespace quillbay {

class RecordingViewTerminal : public TerminalSink, public Keyboard {
 public:
  explicit RecordingViewTerminal(bool interactive = false, bool keyContinues = true)
      : interactive_(interactive), keyContinues_(keyContinues) {}

  bool send(std::string_view bytes) override {
    sent.emplace_back(bytes);
    return true;
  }
  // The viewer sends whole pages; an offer is taken whole, as a send.
  Taken offer(std::string_view bytes, std::int64_t /*waitMicros*/) override {
    return send(bytes) ? Taken{bytes.size(), false} : Taken{0, true};
  }
  void discard() override { sent.emplace_back("<discard>"); }
  bool interactive() override { return interactive_; }
  bool waitForKey() override {
    sent.emplace_back("<key>");
    return keyContinues_;
  }

  std::string all() const {
    std::string out;
    for (const std::string& s : sent) out += s;
    return out;
  }

  std::vector<std::string> sent;

 private:
  bool interactive_;
  bool keyContinues_;
};

}  // namespace quillbay

// Helpers shared by the viewer's tests: the hand-made display files under
// tests/fixtures/view, and a terminal double that records what it was sent.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "view/ViewTerminal.h"

namespace quillbay {

inline std::string readViewFixture(const std::string& name) {
  std::ifstream in(std::string(QUILLBAY_SOURCE_DIR) + "/tests/fixtures/view/" + name,
                   std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Records each write as one entry and "<key>" for each wait.
class RecordingViewTerminal : public ViewTerminal {
 public:
  explicit RecordingViewTerminal(bool interactive = false, bool keyContinues = true)
      : interactive_(interactive), keyContinues_(keyContinues) {}

  void write(std::string_view bytes) override { sent.emplace_back(bytes); }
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

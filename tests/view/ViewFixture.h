// The hand-made display files under tests/fixtures/view, for the viewer's tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace quillbay {

inline std::string readViewFixture(const std::string& name) {
  std::ifstream in(std::string(QUILLBAY_SOURCE_DIR) + "/tests/fixtures/view/" + name,
                   std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace quillbay

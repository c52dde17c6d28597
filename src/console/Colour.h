// Colour is a cell colour of the IBM PC text palette: a foreground 0-15 on a
// background 0-7.
#pragma once

#include <cstdint>

namespace quillbay {

struct Colour {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;

  friend bool operator==(const Colour&, const Colour&) = default;
};

}  // namespace quillbay

// Glyph names the code page 437 bytes that the screen and the report draw
// with: the box-drawing pieces, the shades and blocks, and the blank that is no
// space. Each byte is written here once and used by its name.
#pragma once

namespace quillbay {

struct Glyph {
  // Rules and sides.
  static constexpr char kDoubleHorizontal = '\xCD';  // ═
  static constexpr char kSingleHorizontal = '\xC4';  // ─
  static constexpr char kDoubleVertical = '\xBA';    // ║
  static constexpr char kSingleVertical = '\xB3';    // │

  // A frame of double rules and single sides, and the joints in its rules.
  static constexpr char kDownSingleRightDouble = '\xD5';      // ╒
  static constexpr char kDownSingleLeftDouble = '\xB8';       // ╕
  static constexpr char kUpSingleRightDouble = '\xD4';        // ╘
  static constexpr char kUpSingleLeftDouble = '\xBE';         // ╛
  static constexpr char kVerticalSingleLeftDouble = '\xB5';   // ╡
  static constexpr char kVerticalSingleRightDouble = '\xC6';  // ╞

  // A frame of double rules and double sides.
  static constexpr char kDoubleDownRight = '\xC9';  // ╔
  static constexpr char kDoubleDownLeft = '\xBB';   // ╗
  static constexpr char kDoubleUpRight = '\xC8';    // ╚
  static constexpr char kDoubleUpLeft = '\xBC';     // ╝

  static constexpr char kFullBlock = '\xDB';       // █
  static constexpr char kDarkShade = '\xB2';       // ▓
  static constexpr char kLowerHalfBlock = '\xDC';  // ▄
  // Shown as a blank, though it is no space.
  static constexpr char kNoBreakSpace = '\xFF';
};

}  // namespace quillbay

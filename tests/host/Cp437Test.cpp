/*
 * Checks the glyphs that code page 437 bytes turn into as UTF-8, and that decoding whole text
 * treats control bytes differently from utf8().
 */
#include "host/Cp437.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

TEST(Cp437Test, GlyphsOfDrawingAndControlBytes) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {'A', "A"},      {0, " "},        {1, "\u263a"},   {27, "\u2190"},
      {127, "\u2302"}, {178, "\u2593"}, {179, "\u2502"}, {205, "\u2550"},
      {213, "\u2552"}, {219, "\u2588"}, {255, "\u00a0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437::utf8(c.byte), c.utf8) << int(c.byte);
}

TEST(Cp437Test, NoByteMapsToAControlCharacter) {
  // An int, because an unsigned char would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    for (unsigned char u : Cp437::utf8(static_cast<unsigned char>(b))) {
      EXPECT_FALSE(u < 32 || u == 127) << b;
    }
  }
}

TEST(Cp437Test, DecodedTextKeepsAsciiAndGivesEachHighByteItsCharacter) {
  // Here 0x1b and 0x7f stay as they are, while utf8() gives 27 and 127 drawn glyphs.
  EXPECT_EQ(Cp437::decoded("A\\x\x1b\x7f"), "A\\x\x1b\x7f");
  EXPECT_EQ(Cp437::decoded("CAF\x82 \x9c\xe1\xcd\xff"), "CAF\u00e9 \u00a3\u00df\u2550\u00a0");
}

}  // namespace
}  // namespace quillbay

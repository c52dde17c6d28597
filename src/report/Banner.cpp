/*
 * Builds each banner line by hand to 79 shown columns, with the host's @-codes, which take no
 * column, set between the parts.
 */
#include "report/Banner.h"

#include "host/Glyph.h"

namespace quillbay {

namespace {

constexpr std::string_view kFooterText = " A Free Wildcat! SysOp Utility ";
// The foot shows 1 + 22 + 1 + 31 + 1 + 22 + 1 = 79 columns, so this text and kFootPiece change
// together.
static_assert(kFooterText.size() == 31);
constexpr std::size_t kFrameInside = 77;
constexpr std::size_t kFootPiece = 22;

}  // namespace

std::array<std::string, 3> Banner::lines(std::string_view title) {
  std::array<std::string, 3> lines;
  std::string& top = lines[0];
  top = "@09@";
  top += Glyph::kDownSingleRightDouble;
  top.append(kFrameInside, Glyph::kDoubleHorizontal);
  top += Glyph::kDownSingleLeftDouble;

  std::string& middle = lines[1];
  middle = "@09@";
  middle += Glyph::kSingleVertical;
  middle += "@4F@";
  middle += title;
  middle += kOwnerNotice;
  // The blank fills the frame: 47 + 29 + 1 = 77.
  middle += " @09@";
  middle += Glyph::kSingleVertical;

  std::string& foot = lines[2];
  // The foot opens with no code of its own and carries on in the middle line's last @09@.
  foot = Glyph::kUpSingleRightDouble;
  foot.append(kFootPiece, Glyph::kDoubleHorizontal);
  foot += Glyph::kVerticalSingleLeftDouble;
  foot += "@0D@";
  foot += kFooterText;
  foot += "@09@";
  foot += Glyph::kVerticalSingleRightDouble;
  foot.append(kFootPiece, Glyph::kDoubleHorizontal);
  foot += Glyph::kUpSingleLeftDouble;
  foot += "@07@";
  return lines;
}

}  // namespace quillbay

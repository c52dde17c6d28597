// Banner is the framed banner that closes the board's display files, the
// report and the bulletin alike: a double rule with single sides around the
// file's 47-column title and the owner notice, and a foot that carries the
// product's line. Each of its three lines shows 79 columns.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "host/Version.h"

namespace quillbay {

class Banner {
 public:
  Banner() = delete;

  static constexpr std::size_t kTitleWidth = 47;
  static constexpr std::string_view kReportTitle =
      " BBS DAILY DOWNLOAD REPORT   [QUILLBAY v" QUILLBAY_VERSION "]  ";
  static constexpr std::string_view kRankingsTitle =
      " BBS DOWNLOAD RANKINGS       [QUILLBAY v" QUILLBAY_VERSION "]  ";
  static_assert(kReportTitle.size() == kTitleWidth, "the banner's title is 47 columns wide");
  static_assert(kRankingsTitle.size() == kTitleWidth, "the banner's title is 47 columns wide");
  // The 29-byte owner notice beside the title.
  static constexpr std::string_view kOwnerNotice = "Kept by your board's sysop.  ";
  static_assert(kOwnerNotice.size() == 29);

  // The three lines, without their line ends, around title (kTitleWidth bytes).
  static std::array<std::string, 3> lines(std::string_view title);
};

}  // namespace quillbay

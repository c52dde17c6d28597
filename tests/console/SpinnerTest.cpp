#include "console/Spinner.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbay {
namespace {

TEST(SpinnerTest, TurnsThroughFourFacesFromDashAndNeverStops) {
  Spinner spinner;
  EXPECT_EQ(spinner.value(), 0);
  std::string faces;
  for (int i = 0; i < 12; ++i) faces += spinner.step();
  // Twelve steps, as a report without downloads makes, end on "/".
  EXPECT_EQ(faces, "-\\|/-\\|/-\\|/");
  EXPECT_EQ(spinner.value(), 4);
  EXPECT_EQ(spinner.step(), '-');
  EXPECT_EQ(spinner.value(), 1);
}

}  // namespace
}  // namespace quillbay

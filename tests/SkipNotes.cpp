// SkipNotes leaves the reason of each skipped test in a file of its own under
// QUILLBAY_SKIP_DIR, which ctest empties before the tests and prints after them
// (tests/CTestCustom.cmake.in), so that the summary says why a test did not
// run without -V. Linked into every test program; it installs itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class SkipNotes : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& /*test*/) override { reason_.clear(); }

  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (!result.skipped()) return;
    if (!reason_.empty()) reason_ += "; ";
    reason_ += result.message();
  }

  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (!test.result()->Skipped()) return;
    // ctest's name of the test; a file name without its slashes.
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    std::string file = name;
    std::replace(file.begin(), file.end(), '/', '_');
    std::string reason = reason_.empty() ? "no reason given" : reason_;
    std::replace(reason.begin(), reason.end(), '\n', ' ');
    const std::filesystem::path directory(QUILLBAY_SKIP_DIR);
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    std::ofstream(directory / file) << name << ": " << reason << '\n';
  }

 private:
  std::string reason_;
};

[[maybe_unused]] const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkipNotes);
  return true;
}();

}  // namespace

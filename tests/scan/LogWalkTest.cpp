/*
 * Builds a LogWalk from a list of extensions and checks two views of it. The slots() view starts
 * at slot 1, even when that is empty, and stops before the next empty extension. The listedNames()
 * view gives a name once however often it repeats, and goes on past a gap. An empty list still
 * yields one slot, with an empty extension.
 */
#include "scan/LogWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbay {
namespace {

TEST(LogWalkTest, VisitsSlotOneThenEachSlotUpToTheNextEmptyOneOrTheLast) {
  std::vector<std::string> full;
  for (int i = 1; i <= 25; ++i) full.push_back(std::to_string(100 + i));
  std::vector<std::string> fullButOne(full.begin(), full.end() - 1);
  struct Case {
    const char* what;
    std::vector<std::string> list;
    std::vector<std::string> visited;  // the extensions, in order
    std::vector<std::string> listed;
  } cases[] = {
      {"nothing read", {}, {""}, {"ACTIVITY."}},
      {"slot 1 empty, then a gap",
       {"", "B", "", "C"},
       {"", "B"},
       {"ACTIVITY.", "ACTIVITY.B", "ACTIVITY.C"}},
      {"one", {"001"}, {"001"}, {"ACTIVITY.001"}},
      {"a repeat, then a gap",
       {"A", "B", "A", "", "C"},
       {"A", "B", "A"},
       {"ACTIVITY.A", "ACTIVITY.B", "ACTIVITY.C"}},
      {"24 slots", fullButOne, fullButOne, {}},
      {"25 slots", full, full, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LogWalk walk(c.list);
    std::vector<std::string> visited;
    for (std::size_t i = 0; i < walk.slots().size(); ++i) {
      const LogWalk::Slot& slot = walk.slots()[i];
      EXPECT_EQ(slot.position, static_cast<int>(i) + 1);
      EXPECT_EQ(slot.name, "ACTIVITY." + slot.extension);
      visited.push_back(slot.extension);
    }
    EXPECT_EQ(visited, c.visited);
    // An empty listed means the visited slots' names in the same order, which fits lists without
    // gaps or repeats. It is filled in here, so c is not const.
    if (c.listed.empty()) {
      for (const std::string& extension : c.visited) c.listed.push_back("ACTIVITY." + extension);
    }
    EXPECT_EQ(walk.listedNames(), c.listed);
  }
}

}  // namespace
}  // namespace quillbay

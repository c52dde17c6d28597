/*
 * Feeds names and log numbers to NightCounts and adds up what its callback hands over in a map
 * keyed by both. Since the map sums, a count may arrive in several portions without changing the
 * result. The tests call handOver() before comparing, because counts still in the table have not
 * reached the map.
 */
#include "history/NightCounts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace quillbay {
namespace {

using Counted = std::map<std::pair<std::string, int>, std::uint64_t>;

TEST(NightCountsTest, SpellingsInAsciiCaseCountAsOneNamePerLog) {
  Counted counted;
  NightCounts counts([&](std::string_view name, int log, std::uint64_t n) {
    counted[{std::string(name), log}] += n;
  });
  for (const char* name : {"games.zip", "GAMES.ZIP", "Games.Zip", "\x82t\x82.txt"})
    counts.add(name, 0);
  counts.add("games.zip", 1);
  counts.handOver();
  EXPECT_EQ(counted,
            (Counted{{{"GAMES.ZIP", 0}, 3}, {{"GAMES.ZIP", 1}, 1}, {{"\x82T\x82.TXT", 0}, 1}}));
}

TEST(NightCountsTest, AFullTableHandsItsCountsOnAndEveryDownloadIsCountedOnce) {
  Counted counted;
  std::size_t handOvers = 0;
  NightCounts counts([&](std::string_view name, int log, std::uint64_t n) {
    counted[{std::string(name), log}] += n;
    ++handOvers;
  });
  const std::size_t distinct = NightCounts::kSlots * 2;  // four fills
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < distinct; ++i) counts.add("N" + std::to_string(i), 0);
  }
  counts.handOver();
  ASSERT_EQ(counted.size(), distinct);
  for (const auto& [key, n] : counted) ASSERT_EQ(n, 2u) << key.first;
  // One call per name would make exactly distinct calls, so more means some names came in two
  // portions.
  EXPECT_GT(handOvers, distinct);  // names were handed on before the end
  EXPECT_LE(counts.used(), 0u);
}

}  // namespace
}  // namespace quillbay

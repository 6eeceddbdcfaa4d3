#include <gtest/gtest.h>

#include <stdexcept>

#include "model/bar_event_index.h"
#include "model/bar_info.h"

// Keys put in before the index widens for a later track or bar keep their values, and
// only absent keys are missing.
TEST(BarEventIndexTest, KeysKeepTheirValuesAsTheIndexGrows) {
  CBarEventIndex index;
  index[BarEventKey(2, 0, 1)] = 7 | kBarEventExists;
  index[BarEventKey(0, 1, 0)] = 3;
  index[BarEventKey(5, 4, 3)] = 9;  // a wider stride and more bars
  index[BarEventKey(1, 63, 0)] = 11;
  std::uint32_t value = 0;
  EXPECT_TRUE(index.Find(BarEventKey(2, 0, 1), &value));
  EXPECT_EQ(value, 7 | kBarEventExists);
  EXPECT_EQ(index.at(BarEventKey(0, 1, 0)), 3u);
  EXPECT_EQ(index.at(BarEventKey(5, 4, 3)), 9u);
  EXPECT_EQ(index.at(BarEventKey(1, 63, 0)), 11u);
  EXPECT_EQ(index.size(), 4u);
  for (std::uint32_t key : {BarEventKey(2, 0, 0), BarEventKey(2, 1, 1), BarEventKey(6, 0, 0), BarEventKey(900, 2, 0)})
    EXPECT_FALSE(index.Find(key, &value)) << key;
  EXPECT_THROW(index.at(BarEventKey(3, 3, 3)), std::out_of_range);
  // Reading through [] puts a 0 in, as a map does.
  EXPECT_EQ(index[BarEventKey(3, 3, 3)], 0u);
  EXPECT_EQ(index.size(), 5u);
}

TEST(BarEventIndexTest, ATracksKeysGoAndIndexesCompareByTheirKeys) {
  CBarEventIndex a, b;
  for (int bar = 0; bar < 4; ++bar)
    for (int track = 0; track < 3; ++track) a[BarEventKey(bar, track, bar % 2)] = static_cast<std::uint32_t>(bar + track);
  // The same keys put in another order and at another stride.
  b[BarEventKey(0, 9, 0)] = 1;
  for (int bar = 3; bar >= 0; --bar)
    for (int track = 2; track >= 0; --track) b[BarEventKey(bar, track, bar % 2)] = static_cast<std::uint32_t>(bar + track);
  EXPECT_FALSE(a == b);
  b.EraseTrack(9);
  EXPECT_TRUE(a == b);
  a.EraseTrack(1);
  EXPECT_EQ(a.size(), 8u);
  EXPECT_FALSE(a.Find(BarEventKey(2, 1, 0), nullptr));
  EXPECT_TRUE(a.Find(BarEventKey(2, 2, 0), nullptr));
  EXPECT_FALSE(a == b);
  a.clear();
  EXPECT_EQ(a.size(), 0u);
  EXPECT_FALSE(a.Find(BarEventKey(0, 0, 0), nullptr));
}

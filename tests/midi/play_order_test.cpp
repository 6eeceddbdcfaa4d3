/*
 * Checks the order in which UnrollPlayOrder lists bar indexes. Order builds a bar from each spec,
 * passes the bars as plain pointers and returns the result, which the tables compare with an order
 * written out by hand. One table covers repeats, endings and returns out of range; the other
 * covers returns that lead forward or to each other.
 */
#include <gtest/gtest.h>

#include <memory>

#include "midi/play_order.h"
#include "model/bar_info.h"

namespace {
struct BarSpec {
  // repeat counts the extra passes, so 2 plays a section three times. endings is a bit set: 1, 2
  // and 4 stand for the first, second and third pass.
  int repeat = 0, returnTo = 0, endings = 0;
};

std::vector<int> Order(const std::vector<BarSpec>& specs, int first = 0) {
  // bars owns the objects that view points to, so it must live until the call returns.
  std::vector<std::unique_ptr<CBarInfo2>> bars;
  std::vector<const CBarInfo2*> view;
  for (const BarSpec& s : specs) {
    auto b = std::make_unique<CBarInfo2>();
    b->SetRepeatCount(s.repeat);
    b->SetReturnToBar(s.returnTo);
    b->SetEndings(s.endings);
    view.push_back(b.get());
    bars.push_back(std::move(b));
  }
  return UnrollPlayOrder(view, first);
}
}  // namespace

TEST(PlayOrderTest, RepeatsAndEndingsUnroll) {
  const BarSpec plain{};
  const struct {
    const char* name;
    std::vector<BarSpec> bars;
    int first;
    std::vector<int> order;
  } cases[] = {
      {"straight", {plain, plain, plain}, 0, {0, 1, 2}},
      {"from bar 1", {plain, plain, plain}, 1, {1, 2}},
      {"first bar past the end", {plain, plain}, 2, {}},
      {"played three times", {plain, plain, plain, {2, 0, 0}, plain}, 0, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 4}},
      {"two endings", {plain, plain, plain, {1, 0, 1}, {0, 0, 2}}, 0, {0, 1, 2, 3, 0, 1, 2, 4}},
      {"ending 2 on the first time through", {plain, {0, 0, 2}, plain}, 0, {0, 1, 2}},
      {"return past the end", {plain, {1, 5, 0}, plain}, 0, {0, 1}},
      {"return to bar -1", {plain, {1, -1, 0}, plain}, 0, {0, 1}},
      {"return far before the song", {{1, -100000000, 0}, plain}, 0, {0}},
      {"three endings",
       {plain, {2, 0, 1}, {2, 0, 2}, {0, 0, 4}, plain},
       0,
       {0, 1, 0, 2, 0, 3, 4}},
      {"a second section after one left through an ending",
       {plain, {1, 0, 1}, {0, 0, 2}, plain, {1, 3, 0}, plain},
       0,
       {0, 1, 0, 2, 3, 4, 3, 4, 5}},
      {"a repeat inside a section plays once", {plain, {1, 0, 0}, {1, 0, 0}, plain}, 0, {0, 1, 0, 1, 2, 0, 1, 2, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(Order(c.bars, c.first), c.order) << c.name;
}

// A repeat is used up as it is taken, so two bars that return to each other stop after 0, 1, 0, 1.
TEST(PlayOrderTest, EveryOrderEnds) {
  const BarSpec plain{};
  const struct {
    std::vector<BarSpec> bars;
    std::vector<int> order;
  } cases[] = {
      {{{1, 0, 0}}, {0, 0}},
      {{plain, {3, 2, 0}, plain, {1, 0, 0}}, {0, 1, 2, 3, 0, 1, 2, 3}},  // a return forward
      {{{1, 1, 0}, {1, 0, 0}}, {0, 1, 0, 1}},                            // repeats returning to each other
  };
  for (const auto& c : cases) EXPECT_EQ(Order(c.bars), c.order);
  // The first pass and 255 returns.
  EXPECT_EQ(Order({{255, 0, 0}}).size(), 256u);
}

#include "midi/play_order.h"

#include "model/bar_info.h"

// A section is the run from its home bar's return-to bar to the home bar. It ends when its
// returns are used up, or when playing goes on past the home bar into a bar that belongs to
// no ending. A repeat bar of a later ending that returns where the home bar does takes over
// as home; any other repeat bar met inside a section plays once. Home bars only ever move
// forward, so every order ends.
std::vector<int> UnrollPlayOrder(const std::vector<const CBarInfo2*>& bars, int firstBar, std::size_t maxBars) {
  std::vector<int> order;
  const int count = static_cast<int>(bars.size());
  auto at = [&](int i) -> const CBarInfo2& { return *bars[static_cast<std::size_t>(i)]; };
  int bar = firstBar < 0 ? 0 : firstBar;
  int pending = 0;
  int pass = 0;
  int home = -1;
  // A return to a bar outside the song (before its first bar as well) ends the order.
  while (bar >= 0 && bar < count && order.size() < maxBars) {
    if (at(bar).TestEnding(pass) == -1) {
      int next = bar;
      while (next < count && at(next).TestEnding(pass) <= 0) ++next;
      if (next >= count) break;
      bar = next;
    }
    if (home >= 0 && bar > home && at(bar).GetEndings() == 0) {
      pending = 0;
      pass = 0;
      home = -1;
    }
    order.push_back(bar);
    const CBarInfo2& b = at(bar);
    if (b.GetRepeatCount() == 0) {
      ++bar;
    } else if (pending == 0) {
      home = bar;
      pending = b.GetRepeatCount();
      pass = 2;
      bar = b.GetReturnToBar();
    } else if (bar == home || (bar > home && b.GetReturnToBar() == at(home).GetReturnToBar())) {
      home = bar;
      if (--pending > 0) {
        ++pass;
        bar = b.GetReturnToBar();
      } else {
        pass = 0;
        home = -1;
        ++bar;
      }
    } else {
      ++bar;
    }
  }
  return order;
}

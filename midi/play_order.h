#pragma once
// The order in which a song's bars play: from a first bar to the end, sections repeated
// as their repeat bars ask and endings taken by pass.
#include <cstddef>
#include <vector>

class CBarInfo2;

// Bar indices in play order. Pass 0 is the first time through a section (every ending
// plays), pass k >= 2 the k-th, where only bars of ending k (or of no ending) play. A
// repeat bar met inside another bar's section plays once; a section left through an
// ending is finished. A return to a bar outside the song ends the order.
// The order ends after maxBars bars at most.
std::vector<int> UnrollPlayOrder(const std::vector<const CBarInfo2*>& bars, int firstBar,
                                 std::size_t maxBars = std::size_t{1} << 22);

#pragma once
// Toolbar 271 of the hosted frames: back to the start, Stop, Play, to the end, the
// metronome, loops and the repeats menu, with the module's own 16 x 15 pictures.
#include <QAction>
#include <QToolBar>

#include "platform/core/types.h"

namespace qvxtools {

namespace Cmd {
constexpr UINT kRepeatsMenu = 32768;
constexpr UINT kToStart = 32773;
constexpr UINT kPlay = 32774;
constexpr UINT kPlayCurrent = 32775;
constexpr UINT kToEnd = 32776;
constexpr UINT kStop = 32777;
constexpr UINT kLoops = 32806;
constexpr UINT kMetronome = 32807;
}  // namespace Cmd

constexpr UINT kTransportToolBar = 271;

// Fills the bar with the buttons of toolbar 271 (0 a separator), each action's data its
// command id; false for another resource id.
bool LoadToolBar(QToolBar* bar, UINT resourceId);
// The command id of a toolbar action (0 for none).
UINT CommandOf(const QAction* action);

}  // namespace qvxtools

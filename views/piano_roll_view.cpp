#include "views/piano_roll_view.h"

CPianoRollView::CPianoRollView() { setMinimumSize(0, 0); }

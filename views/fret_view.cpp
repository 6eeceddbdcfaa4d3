#include "views/fret_view.h"

CFretView::CFretView() { setMinimumSize(0, 0); }

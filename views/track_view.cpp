#include "views/track_view.h"

CQVX20TrackView::CQVX20TrackView() { setMinimumSize(0, 0); }

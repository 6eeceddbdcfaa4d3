#include "views/track_list_view.h"

CQVX20InfoView::CQVX20InfoView() { setMinimumSize(0, 0); }

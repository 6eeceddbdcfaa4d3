#include "views/saved_loops_view.h"

CTabPropertyView::CTabPropertyView() { setMinimumSize(0, 0); }

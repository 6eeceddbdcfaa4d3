#include "views/velocity_view.h"

CVelocityView::CVelocityView() { setMinimumSize(0, 0); }

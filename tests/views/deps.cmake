# The views and their window-free layouts, without the frames.
set(QVX_TEST_DEPS qvx_views)
set(QVX_TEST_GUI ON)

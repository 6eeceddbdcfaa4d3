# The dialogs as the program's song services run them.
set(QVX_TEST_DEPS qvx_app)
set(QVX_TEST_GUI ON)

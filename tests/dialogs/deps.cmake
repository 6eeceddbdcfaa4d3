# The dialogs and property pages, opened by the tests themselves.
set(QVX_TEST_DEPS qvx_dialogs)
set(QVX_TEST_GUI ON)

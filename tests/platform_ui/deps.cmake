set(QVX_TEST_DEPS platform_ui)
set(QVX_TEST_GUI ON)

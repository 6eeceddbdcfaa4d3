set(QVX_TEST_DEPS platform_gdi Qt6::Gui Qt6::PrintSupport)
set(QVX_TEST_GUI ON)

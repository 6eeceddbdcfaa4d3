set(QVX_TEST_DEPS model platform_gdi Qt6::Gui)
set(QVX_TEST_GUI ON)

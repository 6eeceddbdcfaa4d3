# The real web engine: too heavy for the sanitizer run, so labelled gui.
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
set(QVX_TEST_DEPS platform_web Qt6::WebEngineWidgets)
set(QVX_TEST_GUI ON)
set(QVX_TEST_LABEL gui)

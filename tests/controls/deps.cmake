set(QVX_TEST_DEPS qvxtools qvxtools_module_path)
set(QVX_TEST_GUI ON)

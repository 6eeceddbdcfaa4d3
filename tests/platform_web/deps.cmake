set(QVX_TEST_DEPS platform_web)

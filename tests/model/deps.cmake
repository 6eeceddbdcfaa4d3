set(QVX_TEST_DEPS model)

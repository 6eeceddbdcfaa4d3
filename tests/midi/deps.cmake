set(QVX_TEST_DEPS midi)

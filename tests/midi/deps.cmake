set(QVX_TEST_DEPS midi platform_midi)

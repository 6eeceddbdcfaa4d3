set(QVX_TEST_DEPS platform_midi midi qvx_alsamidi_path)

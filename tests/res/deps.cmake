set(QVX_TEST_DEPS qvx_chord_table)

# The views as the program's song window and main frame host them.
set(QVX_TEST_DEPS qvx_app)
set(QVX_TEST_GUI ON)
set(QVX_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/views/song_fixture_support.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/views/page_view_support.cpp)

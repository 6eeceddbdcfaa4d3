# The page bridge's host, driven by requests as the injected script sends them, with a small
# module of test controls (also used by the browser tests).
set(QVX_TEST_DEPS platform_web platform_com qvx_test_controls_path)
set(QVX_TEST_GUI ON)
if(NOT TARGET qvx_test_controls)
  add_library(qvx_test_controls MODULE ${CMAKE_CURRENT_SOURCE_DIR}/lesson_host/test_controls_module.cpp)
  target_include_directories(qvx_test_controls PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(qvx_test_controls PRIVATE platform_com Qt6::Widgets)
  add_library(qvx_test_controls_path INTERFACE)
  target_compile_definitions(qvx_test_controls_path INTERFACE QVX_TEST_CONTROLS_MODULE="$<TARGET_FILE:qvx_test_controls>")
  add_dependencies(qvx_test_controls_path qvx_test_controls)
endif()

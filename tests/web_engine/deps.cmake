# The real web engine: too heavy for the sanitizer run, so labelled gui.
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
set(QVX_TEST_DEPS platform_web Qt6::WebEngineWidgets qvx_test_controls_path qvxtools_module_path)
set(QVX_TEST_GUI ON)
set(QVX_TEST_LABEL gui)
# The bridge tests host the test controls of tests/lesson_host.
if(NOT TARGET qvx_test_controls)
  add_library(qvx_test_controls MODULE ${CMAKE_CURRENT_SOURCE_DIR}/lesson_host/test_controls_module.cpp)
  target_include_directories(qvx_test_controls PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(qvx_test_controls PRIVATE platform_com Qt6::Widgets)
  add_library(qvx_test_controls_path INTERFACE)
  target_compile_definitions(qvx_test_controls_path INTERFACE QVX_TEST_CONTROLS_MODULE="$<TARGET_FILE:qvx_test_controls>")
  add_dependencies(qvx_test_controls_path qvx_test_controls)
endif()

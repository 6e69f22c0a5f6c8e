# lumvane_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# Builds a GoogleTest program and registers its cases with CTest. Widget
# tests run offscreen and every test sees a UTF-8 locale.
function(lumvane_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8")
endfunction()

# lumvane_add_gl_gtest(<name> SOURCES <files...> LIBS <targets...>)
# Builds a GoogleTest program that needs an OpenGL context and registers it
# as one CTest test, run on the xcb platform under its own virtual X server
# (Mesa's software renderer is enough).
function(lumvane_add_gl_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_program(LUMVANE_XVFB Xvfb)
  if(NOT LUMVANE_XVFB)
    message(FATAL_ERROR "Xvfb is needed by the OpenGL tests; run scripts/setup.sh")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LANG=C.UTF-8"
    TIMEOUT 600)
endfunction()

# lumvane_add_window_gtest(<name> SOURCES <files...> LIBS <targets...>)
# A GoogleTest program that shows real windows and takes screenshots of
# them: the same as lumvane_add_gl_gtest (xcb under a private virtual X
# server), named for what it is.
function(lumvane_add_window_gtest name)
  lumvane_add_gl_gtest(${name} ${ARGN})
endfunction()

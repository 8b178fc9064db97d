# add_unit_test(NAME SOURCES src... [LIBS lib...] [LABELS label...])
# One GoogleTest binary, run by ctest as one test; its output names each
# failing case. (The conformance tables hold thousands of cases: a process
# per case would cost more than the cases themselves.)
find_package(GTest REQUIRED)

# Shared web-platform-tests data, read in place; tests that need it skip when it is absent.
get_filename_component(_wpt_default "${CMAKE_SOURCE_DIR}/../shared/testdata/wpt" ABSOLUTE)
set(VELTO_WPT_DIR "${_wpt_default}" CACHE PATH "web-platform-tests data folder")

function(add_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE VELTO_WPT_DIR_DEFAULT="${VELTO_WPT_DIR}")
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    LABELS "unit;${T_LABELS}"
    ENVIRONMENT "VELTO_WPT_DIR=${VELTO_WPT_DIR}")
endfunction()

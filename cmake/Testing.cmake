# add_unit_test(NAME SOURCES src... [LIBS lib...] [LABELS label...])
# One GoogleTest binary, its cases registered with ctest when the tests run.
find_package(GTest REQUIRED)
include(GoogleTest)

function(add_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "unit;${T_LABELS}"
    ENVIRONMENT "VELTO_WPT_DIR=${VELTO_WPT_DIR}")
endfunction()

# Shared web-platform-tests data, read in place; tests that need it skip when it is absent.
set(VELTO_WPT_DIR "${CMAKE_SOURCE_DIR}/../shared/testdata/wpt" CACHE PATH "web-platform-tests data folder")

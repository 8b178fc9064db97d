# Every target of the project compiles with these warnings, as errors.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror)

# Once optimising, GCC 12 reports false -Wrestrict overlaps inside libstdc++'s
# string operator+ (GCC bug 105329) and false -Wmaybe-uninitialized reads of
# strings held in std::optional (GCC bug 80635).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict -Wno-maybe-uninitialized)
endif()

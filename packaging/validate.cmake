# Runs a validator (TOOL, a list: program and options) on FILE and fails on any
# error, warning or other remark it prints, not only on its exit status.
# With INSTALL_FROM (a build folder) the build is first installed into FILE
# (a folder, emptied first) under /usr, for a validator of whole trees.
if(INSTALL_FROM)
  file(REMOVE_RECURSE "${FILE}")
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${INSTALL_FROM}" --prefix "${FILE}/usr"
                  RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install ${INSTALL_FROM} failed (${status})")
  endif()
endif()
execute_process(COMMAND ${TOOL} ${FILE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
string(REGEX REPLACE "[^\n]*Validation was successful\\.[^\n]*\n?" "" remarks "${out}")
string(STRIP "${remarks}" remarks)
if(NOT status EQUAL 0 OR NOT remarks STREQUAL "")
  message(FATAL_ERROR "${FILE}: the validator reports the above (exit status ${status})")
endif()

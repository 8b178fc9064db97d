# Runs a validator (TOOL, a list: program and options) on FILE and fails on any
# error, warning or other remark it prints, not only on its exit status.
execute_process(COMMAND ${TOOL} ${FILE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
string(REGEX REPLACE "[^\n]*Validation was successful\\.[^\n]*\n?" "" remarks "${out}")
string(STRIP "${remarks}" remarks)
if(NOT status EQUAL 0 OR NOT remarks STREQUAL "")
  message(FATAL_ERROR "${FILE}: the validator reports the above (exit status ${status})")
endif()

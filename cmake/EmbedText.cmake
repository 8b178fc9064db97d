# casement_embed_text(<header> NAMESPACE <ns> NAME <name> SOURCE <file>)
#
# Writes <header> declaring `inline constexpr std::string_view <ns>::<name>`
# with the text of <file> (a page script, for instance). The file is read
# when CMake configures; a change to it configures again. The text must not
# contain the raw-string end ")casement_text"".
function(casement_embed_text header)
  cmake_parse_arguments(ARG "" "NAMESPACE;NAME;SOURCE" "" ${ARGN})
  get_filename_component(source "${ARG_SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  file(READ "${source}" text)
  string(FIND "${text}" ")casement_text\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "casement_embed_text: ${source} contains the raw-string end")
  endif()
  set(content "// Generated from ${source}. Do not edit.\n#pragma once\n#include <string_view>\n")
  string(APPEND content "namespace ${ARG_NAMESPACE} {\n")
  string(APPEND content "inline constexpr std::string_view ${ARG_NAME} = R\"casement_text(${text})casement_text\";\n")
  string(APPEND content "}\n")
  set(old "")
  if(EXISTS "${header}")
    file(READ "${header}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${header}" "${content}")
  endif()
endfunction()

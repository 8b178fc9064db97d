# casement_generate_context(<target> MANIFEST_DIR <dir> NAMESPACE <ns> [DEFINES NAME=VALUE...])
#
# Builds the STATIC library <target> from C++ that casement-gen-context
# generates out of <dir> (manifest.json, capabilities/*.json, the icons) and
# the front-end folder that the manifest names. Its header is reachable as
# "<ns>/generated_context.hpp" and declares
#   namespace <ns> { casement::Result<casement::Context> generate_context(); }
# Each DEFINES entry gives a value for "${NAME}" in the manifest's and the
# capabilities' strings. A bad value stops the build with a message naming the
# file and the key.
function(casement_generate_context target)
  cmake_parse_arguments(ARG "" "MANIFEST_DIR;NAMESPACE" "DEFINES" ${ARGN})
  if(NOT ARG_MANIFEST_DIR OR NOT ARG_NAMESPACE)
    message(FATAL_ERROR "casement_generate_context(${target}): MANIFEST_DIR and NAMESPACE are required")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "casement_generate_context(${target}): unexpected arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_NAMESPACE MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "casement_generate_context(${target}): NAMESPACE '${ARG_NAMESPACE}' is not a C++ identifier")
  endif()
  get_filename_component(manifest_dir "${ARG_MANIFEST_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(manifest_file "${manifest_dir}/manifest.json")
  if(NOT EXISTS "${manifest_file}")
    message(FATAL_ERROR "casement_generate_context(${target}): ${manifest_file} not found")
  endif()

  # The build re-runs the generator when a file of the manifest folder or of
  # the front-end folder changes; the globs are checked again at every build,
  # so added and removed files count too. A change of the manifest itself
  # re-configures, since it may name another front-end folder.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${manifest_file}")
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS LIST_DIRECTORIES false "${manifest_dir}/*")
  file(READ "${manifest_file}" manifest_text)
  string(JSON frontend_dist ERROR_VARIABLE json_error GET "${manifest_text}" build frontend_dist)
  if(NOT json_error AND frontend_dist)
    get_filename_component(frontend_dir "${frontend_dist}" ABSOLUTE BASE_DIR "${manifest_dir}")
    file(GLOB_RECURSE frontend_files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${frontend_dir}/*")
    list(APPEND inputs ${frontend_files})
  endif()

  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(out_hpp "${out_dir}/include/${ARG_NAMESPACE}/generated_context.hpp")
  set(out_cpp "${out_dir}/generated_context.cpp")
  set(define_args "")
  foreach(define IN LISTS ARG_DEFINES)
    list(APPEND define_args --define "${define}")
  endforeach()

  add_custom_command(
    OUTPUT "${out_hpp}" "${out_cpp}"
    COMMAND casement-gen-context
      --manifest-dir "${manifest_dir}"
      --namespace "${ARG_NAMESPACE}"
      --out-hpp "${out_hpp}"
      --out-cpp "${out_cpp}"
      ${define_args}
    DEPENDS casement-gen-context ${inputs}
    COMMENT "Generating the application context of ${target} from ${manifest_dir}"
    VERBATIM)

  add_library(${target} STATIC "${out_cpp}" "${out_hpp}")
  target_include_directories(${target} PUBLIC "${out_dir}/include")
  target_link_libraries(${target} PUBLIC casement_context)
endfunction()

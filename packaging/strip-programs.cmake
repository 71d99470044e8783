# Run by cpack once the package's files are staged (CPACK_PRE_BUILD_SCRIPTS):
# strips every program of the package as Debian's own packaging does, the
# ones installed as plain files too (which cpack's own stripping leaves
# alone), and drops the compiler's .comment and .note sections.
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" OR NOT CPACK_SEALER_STRIP)
  message(FATAL_ERROR "strip-programs.cmake runs inside cpack only (no staging directory)")
endif()
file(GLOB_RECURSE _files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(_file IN LISTS _files)
  if(IS_SYMLINK "${_file}")
    continue()
  endif()
  file(READ "${_file}" _magic LIMIT 4 HEX)
  if(NOT _magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(
    COMMAND "${CPACK_SEALER_STRIP}" --remove-section=.comment --remove-section=.note "${_file}"
    RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "strip failed on ${_file}")
  endif()
endforeach()

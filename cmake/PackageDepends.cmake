# Run by cpack before it builds the Debian package: the libraries the package's executables link, found by
# dpkg-shlibdeps from those executables alone, are added to its Depends.
if(CPACK_GENERATOR STREQUAL "DEB" AND DEFINED SPROUT_PACKAGE_EXECUTABLES)
  find_program(_sprout_shlibdeps dpkg-shlibdeps REQUIRED)
  # dpkg-shlibdeps wants a source package's debian/control beside it: an empty one in a folder of its own.
  if(CPACK_PACKAGE_DIRECTORY)
    set(_work "${CPACK_PACKAGE_DIRECTORY}/_shlibdeps")
  else()
    set(_work "${CMAKE_CURRENT_BINARY_DIR}/_shlibdeps")
  endif()
  file(REMOVE_RECURSE "${_work}")
  file(MAKE_DIRECTORY "${_work}/debian")
  file(WRITE "${_work}/debian/control" "")
  execute_process(COMMAND "${_sprout_shlibdeps}" --ignore-missing-info -O ${SPROUT_PACKAGE_EXECUTABLES}
                  WORKING_DIRECTORY "${_work}" OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REMOVE_RECURSE "${_work}")
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "dpkg-shlibdeps failed on ${SPROUT_PACKAGE_EXECUTABLES}: ${_err}")
  endif()
  string(REGEX REPLACE "^.*Depends=" "" _libraries "${_out}")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${_libraries}")
  unset(SPROUT_PACKAGE_EXECUTABLES)
endif()

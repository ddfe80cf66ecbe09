# What `cmake --install` (and the Debian package) puts where, and the package itself (CPack, DEB):
#   games/sprout, bin/sprout-masterdata, bin/sprout-layout
#   share/games/sprout/Resources/   runtime assets (the installed game finds them relative to its executable)
#   share/games/sprout/master/      the published master data, the installed game's default master-data address
#   share/applications/, share/metainfo/, share/icons/hicolor/…, share/man/man{1,6}/, share/doc/sprout/
set(SPROUT_APP_ID "jp.sprout.Sprout")
set(_desktop_src "${PROJECT_SOURCE_DIR}/assets/desktop")
set(_desktop_out "${CMAKE_BINARY_DIR}/desktop")

# The menu starts the game by its full path: a prefix's games folder need not be on the PATH.
set(SPROUT_INSTALLED_EXECUTABLE "${CMAKE_INSTALL_PREFIX}/${SPROUT_INSTALL_GAMESDIR}/sprout")
configure_file("${_desktop_src}/${SPROUT_APP_ID}.desktop" "${_desktop_out}/${SPROUT_APP_ID}.desktop" @ONLY)
configure_file("${_desktop_src}/${SPROUT_APP_ID}.metainfo.xml" "${_desktop_out}/${SPROUT_APP_ID}.metainfo.xml" @ONLY)

find_program(SPROUT_HELP2MAN help2man REQUIRED)
add_custom_command(
  OUTPUT "${_desktop_out}/desktop.stamp"
  COMMAND "${SPROUT_BASH}" "${_desktop_src}/make_desktop_files.sh" "${_desktop_out}" "${_desktop_src}/sprout.svg"
          "${SPROUT_APP_ID}" "${PROJECT_VERSION}" "${SPROUT_PUBLISHED_MASTER_DIR}"
          "${CMAKE_INSTALL_PREFIX}/${SPROUT_INSTALL_DATADIR}/master"
          "$<TARGET_FILE:sprout>" "$<TARGET_FILE:masterdata>" "$<TARGET_FILE:sprout-layout>"
  COMMAND "${CMAKE_COMMAND}" -E touch "${_desktop_out}/desktop.stamp"
  DEPENDS "${_desktop_src}/make_desktop_files.sh" "${_desktop_src}/sprout.svg" "${_desktop_src}/changelog" sprout masterdata sprout-layout
  COMMENT "Rendering the desktop icons and writing the man pages"
  VERBATIM)
add_custom_target(sprout_desktop_files ALL DEPENDS "${_desktop_out}/desktop.stamp")

install(TARGETS sprout RUNTIME DESTINATION "${SPROUT_INSTALL_GAMESDIR}")
install(TARGETS sprout-layout RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The publisher is built as "masterdata" (its build-tree name in the README); installed, it carries the game's name.
install(PROGRAMS "$<TARGET_FILE:masterdata>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME sprout-masterdata)
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/sprout-masterdata\")
endif()")
install(DIRECTORY "${SPROUT_RESOURCES_DIR}/" DESTINATION "${SPROUT_INSTALL_DATADIR}/Resources")
install(DIRECTORY "${SPROUT_PUBLISHED_MASTER_DIR}/" DESTINATION "${SPROUT_INSTALL_DATADIR}/master")
install(FILES "${_desktop_out}/${SPROUT_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_desktop_out}/${SPROUT_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(DIRECTORY "${_desktop_out}/icons/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
install(FILES "${_desktop_out}/man/sprout.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${_desktop_out}/man/sprout-masterdata.1.gz" "${_desktop_out}/man/sprout-layout.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${_desktop_src}/copyright" "${_desktop_out}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/sprout")

# ---- The Debian package: scripts/package → sprout_VERSION_amd64.deb ----
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "sprout")
set(CPACK_PACKAGE_VENDOR "The Sprout team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "idle game about growing bean sprouts")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Sprout team <team@sprout.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The summary above is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Sprout grows bean sprouts in a field of seventeen holes: pull the ripe ones
for yen, spray water to keep the field moist, collect the many kinds, research
them to higher ranks, raise a laboratory grade, earn medals and compete in
timed ranking events. It plays in a window and runs headless with play scripts.")
# The libraries come from the binaries (dpkg-shlibdeps); the Japanese font, WebKitGTK (loaded when the first
# web page shows, not linked), the browser opener and the notification tool are what the game uses at run time
# without linking them. dpkg-shlibdeps is run on the three executables by cmake/PackageDepends.cmake when cpack
# starts: CPack's own way asks `file` about each of the package's 800 files first, which took nearly all of the
# packaging's 18 seconds, to find the same three.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, fontconfig, libwebkit2gtk-4.1-0")
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake"
     CONTENT "set(SPROUT_PACKAGE_EXECUTABLES \"$<TARGET_FILE:sprout>;$<TARGET_FILE:masterdata>;$<TARGET_FILE:sprout-layout>\")
include(\"${PROJECT_SOURCE_DIR}/cmake/PackageDepends.cmake\")
")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, libnotify-bin")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

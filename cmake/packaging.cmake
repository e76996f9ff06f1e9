# The Debian package, built by CPack's DEB generator from a release build (tools/package):
# both programs and their data under /usr, the Debian copyright file and changelog, and the
# dependencies found by dpkg-shlibdeps from the binaries themselves.
include(GNUInstallDirs)

find_program(GZIP gzip REQUIRED)
set(_changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${_changelog}
  COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/data/changelog > ${_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
  VERBATIM)
add_custom_target(vormel-changelog ALL DEPENDS ${_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${_changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vormel-editor)
# The README, which --help and the man pages send users to, with the picture it shows at the same
# relative path, so that a Markdown viewer opened on the installed file finds it.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vormel-editor)
# The pages the README links to sit beside the picture, at the same relative paths.
file(GLOB _doc_pages ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot.png ${_doc_pages}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vormel-editor/docs)

# The editor's web page as one file (tools/build-web), which tools/package passes in; a build
# without it packs no page.
set(VORMEL_WEB_PAGE "" CACHE FILEPATH "The one-file web page the package carries (tools/build-web)")
set(VORMEL_WEB_PAGE_DESTINATION ${CMAKE_INSTALL_DATADIR}/vormel-editor)
if(VORMEL_WEB_PAGE)
  if(NOT EXISTS "${VORMEL_WEB_PAGE}")
    message(FATAL_ERROR "VORMEL_WEB_PAGE: ${VORMEL_WEB_PAGE} does not exist (tools/build-web)")
  endif()
  install(FILES ${VORMEL_WEB_PAGE} DESTINATION ${VORMEL_WEB_PAGE_DESTINATION})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vormel-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Vormel Overworld Editor maintainers <maintainers@vormel-editor.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "overworld map editor for a SNES game's ROM image")
# CPack puts the summary first and indents each line of this text itself; an empty line
# becomes the paragraph break " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The Vormel Overworld Editor shows the overworld background map of one SNES
game, kept inside its ROM image, in the game's own tiles and colours, lets
you paint tiles onto it with the mouse and saves it back, compressed again
and placed in free room of the ROM.

The command-line companion vormel-map reads and writes the same map without
windows: it reports the ROM's layout, makes the editor's tile file from the
game's graphics, moves the map to and from Tiled and PNG pictures, fixes the
ROM's checksum and makes BPS and IPS patches.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
# Only the programs and their data: the tests, benchmarks and tools install nothing.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# libpng for the Windows build: the libpng inside the static Qt (Qt6::BundledLibpng, its headers in
# Qt's include/QtPng). Qt GUI links that one for its own PNG reader and writer; a second libpng in
# the same program would clash with it symbol for symbol.
find_package(Qt6 REQUIRED COMPONENTS Gui)
set(PNG_PNG_INCLUDE_DIR ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS}/QtPng)
if(TARGET Qt6::BundledLibpng AND EXISTS ${PNG_PNG_INCLUDE_DIR}/png.h AND NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
  target_link_libraries(PNG::PNG INTERFACE Qt6::BundledLibpng)
  target_include_directories(PNG::PNG INTERFACE ${PNG_PNG_INCLUDE_DIR})
endif()
set(PNG_INCLUDE_DIRS ${PNG_PNG_INCLUDE_DIR})
set(PNG_LIBRARIES PNG::PNG)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(PNG REQUIRED_VARS PNG_PNG_INCLUDE_DIR PNG_LIBRARIES)

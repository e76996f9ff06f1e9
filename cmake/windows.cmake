# The Windows build (tools/build-windows): both programs as .exe files that need no DLL beside the
# system's. Everything is linked statically: the C and C++ runtimes, winpthreads, Qt and its
# plugins, zlib, libpng and expat.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
add_link_options(-static)
# Without symbols (half the size) and without the link's time in the header, so that one commit
# gives the same programs each time.
add_link_options(-s -Wl,--no-insert-timestamp)

# The libraries that the static Qt already carries are taken from it (cmake/windows/Find*.cmake).
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)

# The test programs run under the emulator (wine); listing their tests at build time would start
# every one of them during the build, so they are listed when CTest runs.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# A static Qt's targets name each other (Qt6::Platform, the bundled libraries) in the link lines
# of every program; found here at the top, they are seen by every folder, not only by the ones
# that look for Qt themselves.
set(_qt_components Core Gui)
if(VORMEL_BUILD_UI)
  list(APPEND _qt_components Widgets)
endif()
if(VORMEL_BUILD_TESTS AND VORMEL_BUILD_UI)
  list(APPEND _qt_components Test)
endif()
find_package(Qt6 REQUIRED COMPONENTS ${_qt_components})

# The tests run the Windows programs through wine (tools/run-tests windows), by way of
# tools/wine-test-run, which starts a program again when wine ended it before it ran.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VORMEL_WINE wine)
  if(VORMEL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine-test-run)
  endif()
endif()

# The web build: the map core, the renderer, the formats, the demo and the editing session
# compiled with emscripten for the page's wasm module (src/web), and their tests run under node.
# Qt, the windows, the command-line program and Tiled's readers are left out. Configured by
# tools/build-web; zlib, libpng and GoogleTest come from the cache tools/setup-web fills.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "VORMEL_WEB needs emscripten's CMake toolchain (tools/build-web sets it)")
endif()
set(VORMEL_BUILD_UI OFF)
set(VORMEL_BUILD_BENCH OFF)
set(VORMEL_BUILD_FUZZ OFF)
set(VORMEL_SANITIZE OFF)

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(VORMEL_WEB_CACHE "$ENV{XDG_CACHE_HOME}/vormel")
else()
  set(VORMEL_WEB_CACHE "$ENV{HOME}/.cache/vormel")
endif()
foreach(library zlib libpng googletest)
  set(folder "${VORMEL_WEB_CACHE}/${library}-emscripten-static")
  if(NOT EXISTS "${folder}/.vormel-complete")
    message(FATAL_ERROR "${folder} is missing or incomplete; run tools/setup-web first")
  endif()
  # The toolchain searches only below its root folders.
  list(APPEND CMAKE_FIND_ROOT_PATH "${folder}")
endforeach()

# An allocation that fails throws std::bad_alloc, which the session turns into a refusal;
# without this emscripten would abort instead.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# emcc's optimiser of the JavaScript it writes runs under node and needs Debian's acorn.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

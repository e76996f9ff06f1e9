# Wires the replay of the fuzz inputs into the map tests of the normal build (any compiler):
# tests/map/fuzz_regression_test.cpp runs every seed and every input kept under
# fuzz/regressions/<harness>/ through the harnesses' own checks. Include it from
# tests/map/CMakeLists.txt after map_tests is defined.
get_filename_component(vormel_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include(${vormel_root}/fuzz/check_sources.cmake)
target_sources(map_tests PRIVATE ${vormel_fuzz_check_sources})
target_include_directories(map_tests PRIVATE ${vormel_root})
find_package(Qt6 REQUIRED COMPONENTS Core)
find_package(ZLIB REQUIRED)
target_link_libraries(map_tests PRIVATE vormel_render vormel_formats vormel_image vormel_exchange
                      vormel_session
                      Qt6::Core ZLIB::ZLIB)
target_compile_definitions(map_tests PRIVATE
  VORMEL_FUZZ_REGRESSIONS="${vormel_root}/fuzz/regressions")

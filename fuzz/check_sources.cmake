# The sources of the harnesses' checks, shared by the fuzz build and the replay in the map tests.
set(vormel_fuzz_check_sources
  ${CMAKE_CURRENT_LIST_DIR}/backup_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cell_text_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exchange_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/patch_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/patch_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reference_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seed_inputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state_checks.cpp
)

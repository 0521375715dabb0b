# KWordQuiz opens the editor's KVTML export and saves it again: a probe writes
# the file with the core's writer and reads KWordQuiz's copy back.
add_executable(kvtml_probe ${CMAKE_CURRENT_LIST_DIR}/kvtml_probe.cpp)
target_link_libraries(kvtml_probe PRIVATE velix_core)
set_target_properties(kvtml_probe PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
add_test(NAME e2e.kwordquiz_opens_export
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/kwordquiz_opens_export.sh $<TARGET_FILE:kvtml_probe>
          ${CMAKE_CURRENT_BINARY_DIR}/artifacts/kwordquiz_opens_export)
set_tests_properties(e2e.kwordquiz_opens_export PROPERTIES TIMEOUT 300 LABELS e2e)

# "Проверка", "Статистика" and what learning changes in the word window, on
# Xvfb with a tray host, with and without a window manager.
velix_e2e_test(learning_windows learning_windows.sh)
add_test(NAME e2e.learning_windows_wm
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/learning_windows.sh $<TARGET_FILE:Velix>
          ${CMAKE_CURRENT_BINARY_DIR}/artifacts/learning_windows_wm wm)
set_tests_properties(e2e.learning_windows_wm PROPERTIES TIMEOUT 400 LABELS e2e
                     ENVIRONMENT "${velix_e2e_environment}")
velix_e2e_test(learning_word_window learning_word_window.sh)
velix_e2e_sleeps(learning_word_window)
if(TARGET velix-speech)
  add_test(NAME e2e.learning_speech
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/learning_speech.sh $<TARGET_FILE:Velix>
            ${CMAKE_CURRENT_BINARY_DIR}/artifacts/learning_speech $<TARGET_FILE:velix-speech>)
  set_tests_properties(e2e.learning_speech PROPERTIES TIMEOUT 400 LABELS "e2e;sleeps"
                       ENVIRONMENT "${velix_e2e_environment}")
endif()

# The word window's place, stacking and focus under different desktops, one
# test each: bare X, bare X with no active output, openbox, weston with
# XWayland.
foreach(session bare no_output openbox weston)
  add_test(NAME e2e.word_window_${session}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/word_window_place.sh $<TARGET_FILE:Velix>
            ${CMAKE_CURRENT_BINARY_DIR}/artifacts/word_window_${session} ${session})
  set_tests_properties(e2e.word_window_${session} PROPERTIES TIMEOUT 400 LABELS e2e)
endforeach()

# The StatusNotifier path: xfce4-panel's notification area in a D-Bus session.
velix_e2e_test(status_notifier status_notifier.sh)

# What "scripts/run --virtual" starts, and its clean-up on every signal.
velix_e2e_test(run_virtual run_virtual.sh)
# What "scripts/run" starts on a display.
velix_e2e_test(scripts_run scripts_run.sh)
velix_e2e_sleeps(word_window_bare word_window_no_output word_window_openbox word_window_weston
                 run_virtual scripts_run)

# The word window's cycle against the dialogs, and its place among the other
# windows on a real X server.
velix_e2e_test(dialogs_pause_cycle dialogs_pause_cycle.sh)
velix_e2e_test(word_window_click_through word_window_click_through.sh)
velix_e2e_test(dialog_focus dialog_focus.sh)
velix_e2e_test(settings_keep_place settings_keep_place.sh)
velix_e2e_test(editor_save_reaches_words editor_save_reaches_words.sh)
velix_e2e_sleeps(dialogs_pause_cycle word_window_click_through settings_keep_place
                 editor_save_reaches_words)

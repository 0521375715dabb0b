velix_e2e_test(tray_cycle tray_cycle.sh)
velix_e2e_test(no_settings no_settings.sh)
velix_e2e_test(no_tray no_tray.sh)
velix_e2e_test(tray_dialogs tray_dialogs.sh)

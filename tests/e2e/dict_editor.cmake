velix_e2e_test(dict_editor dict_editor.sh)
velix_e2e_test(editor_close_races editor_close_races.sh)
velix_e2e_test(dict_import dict_import.sh)

velix_e2e_test(dict_editor dict_editor.sh)

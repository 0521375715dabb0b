velix_e2e_test(startup_signals startup_signals.sh)
velix_e2e_test(single_instance single_instance.sh)
velix_e2e_test(open_file open_file.sh)

# The files installed beside the program, checked by the validators a
# distribution uses, and the Debian package run by an unprivileged user.
find_program(VELIX_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(VELIX_APPSTREAMCLI appstreamcli)
add_test(NAME install.desktop_entry
  COMMAND ${VELIX_DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/data/velix.desktop)
add_test(NAME install.metainfo
  COMMAND ${VELIX_APPSTREAMCLI} validate --no-net
          ${PROJECT_BINARY_DIR}/data/invalid.velix.Velix.metainfo.xml)
add_test(NAME e2e.command_line
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/command_line.sh $<TARGET_FILE:Velix>)
add_test(NAME e2e.deb_installed
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/deb_installed.sh $<TARGET_FILE:Velix>
          ${CMAKE_CURRENT_BINARY_DIR}/artifacts/deb_installed ${PROJECT_BINARY_DIR}/CPackConfig.cmake)
set_tests_properties(e2e.command_line PROPERTIES ENVIRONMENT "${velix_e2e_environment}")
set_tests_properties(e2e.deb_installed PROPERTIES TIMEOUT 400 LABELS e2e
                     ENVIRONMENT "${velix_e2e_environment}")
velix_e2e_sleeps(deb_installed)

# The files installed beside the program, checked by the validators a
# distribution uses, and the Debian package run by an unprivileged user.
find_program(VELIX_DESKTOP_FILE_VALIDATE desktop-file-validate)
add_test(NAME install.desktop_entry
  COMMAND ${VELIX_DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/data/velix.desktop)
get_property(velix_metainfo GLOBAL PROPERTY VELIX_METAINFO_FILE)
add_test(NAME install.metainfo
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/metainfo.sh ${velix_metainfo} ${PROJECT_SOURCE_DIR}
          ${CMAKE_CURRENT_BINARY_DIR}/artifacts/metainfo)
add_test(NAME e2e.command_line
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/command_line.sh $<TARGET_FILE:Velix>)
add_test(NAME e2e.deb_installed
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/deb_installed.sh $<TARGET_FILE:Velix>
          ${CMAKE_CURRENT_BINARY_DIR}/artifacts/deb_installed ${PROJECT_BINARY_DIR}/CPackConfig.cmake
          ${CMAKE_CXX_COMPILER_ID})
set_tests_properties(e2e.command_line PROPERTIES ENVIRONMENT "${velix_e2e_environment}")
set_tests_properties(e2e.deb_installed PROPERTIES TIMEOUT 400 LABELS e2e
                     ENVIRONMENT "${velix_e2e_environment}")
# A source installation into a prefix and its removal leave no folder behind.
add_test(NAME install.uninstall
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install_uninstall.sh ${PROJECT_BINARY_DIR}
          ${CMAKE_CURRENT_BINARY_DIR}/artifacts/install_uninstall)
# cpack writes the list of its staged installation into the build tree's
# install_manifest.txt, which the removal reads.
set_tests_properties(install.uninstall e2e.deb_installed PROPERTIES RESOURCE_LOCK velix_install_manifest)
velix_e2e_sleeps(deb_installed)

velix_fuzz_target(ini
  ${PROJECT_SOURCE_DIR}/src/platform/IniFile.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/FileIO.cpp
  ${PROJECT_SOURCE_DIR}/src/settings/SettingsFile.cpp)

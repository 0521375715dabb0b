velix_fuzz_target(files
  ${PROJECT_SOURCE_DIR}/src/dict/DictFormat.cpp
  ${PROJECT_SOURCE_DIR}/src/dict/WordList.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/FileIO.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/IniFile.cpp)
target_link_libraries(fuzz_files PRIVATE Qt6::Core)

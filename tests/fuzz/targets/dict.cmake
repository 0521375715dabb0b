velix_fuzz_target(dict
  ${PROJECT_SOURCE_DIR}/src/dict/DictFormat.cpp
  ${PROJECT_SOURCE_DIR}/src/dict/WordList.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/FileIO.cpp)

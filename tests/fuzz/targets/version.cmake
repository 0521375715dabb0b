velix_fuzz_target(version
  ${PROJECT_SOURCE_DIR}/src/about/UpdateCheck.cpp)

find_package(EXPAT REQUIRED)
velix_fuzz_target(kvtml
  ${PROJECT_SOURCE_DIR}/src/core/TableFormat.cpp
  ${PROJECT_SOURCE_DIR}/src/core/KvtmlFormat.cpp
  ${PROJECT_SOURCE_DIR}/src/core/Interchange.cpp
  ${PROJECT_SOURCE_DIR}/src/core/TextEncoding.cpp)
target_include_directories(fuzz_kvtml PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(fuzz_kvtml PRIVATE EXPAT::EXPAT)

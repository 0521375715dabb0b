find_package(EXPAT REQUIRED)
velix_fuzz_target(table
  ${PROJECT_SOURCE_DIR}/src/core/TableFormat.cpp
  ${PROJECT_SOURCE_DIR}/src/core/KvtmlFormat.cpp
  ${PROJECT_SOURCE_DIR}/src/core/Interchange.cpp
  ${PROJECT_SOURCE_DIR}/src/core/TextEncoding.cpp)
target_include_directories(fuzz_table PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(fuzz_table PRIVATE EXPAT::EXPAT)

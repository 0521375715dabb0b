# The update check against a server on 127.0.0.1 that never finishes: the
# program built with a host that can be set at run time (velix_test_host).
add_executable(velix_test_host velix_test_host.cpp)
target_link_libraries(velix_test_host PRIVATE velix_app)
add_test(NAME e2e.update_check_hang
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/update_check_hang.sh $<TARGET_FILE:velix_test_host>
          ${CMAKE_CURRENT_BINARY_DIR}/artifacts/update_check_hang)
set_tests_properties(e2e.update_check_hang PROPERTIES TIMEOUT 400 LABELS e2e)

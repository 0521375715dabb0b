# The fade's opacity steps as the X server sees them: a small probe dialog with
# the dialogs' fade on Xvfb, its _NET_WM_WINDOW_OPACITY read by xprop -spy.
add_executable(fade_probe ${CMAKE_CURRENT_LIST_DIR}/fade_probe.cpp)
target_link_libraries(fade_probe PRIVATE velix_fade velix_platform)
add_test(NAME e2e.fade_opacity
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/fade_opacity.sh $<TARGET_FILE:fade_probe>
          ${CMAKE_CURRENT_BINARY_DIR}/artifacts/fade_opacity)
set_tests_properties(e2e.fade_opacity PROPERTIES TIMEOUT 120 LABELS e2e)

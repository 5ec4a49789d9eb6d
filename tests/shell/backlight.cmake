# The backlight settings and the multi-key selection, driven with mouse clicks
# against the in-process simulated keyboard, and opened from the main window.
vantacorv_add_gui_test(backlight_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/backlight_test.cpp ${CMAKE_CURRENT_LIST_DIR}/key_editor_support.cpp
  LIBS vantacorv_sim)

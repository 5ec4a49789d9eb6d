# The key editor's macro page, driven through the real dialog opened from the
# main window, and a macro written to the simulated keyboard and read back.
vantacorv_add_gui_test(key_editor_macro_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/key_editor_macro_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/key_editor_support.cpp
          ${CMAKE_CURRENT_LIST_DIR}/macro_steps_test.cpp
  LIBS vantacorv_sim)

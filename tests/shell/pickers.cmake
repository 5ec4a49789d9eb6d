# The key editor's emulation page and function pickers, driven through the
# real dialog opened from the main window.
vantacorv_add_gui_test(key_editor_pickers_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/key_editor_pickers_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/key_editor_support.cpp
  LIBS vantacorv_sim)

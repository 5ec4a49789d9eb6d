# The firmware update window against the in-process simulated keyboard.
vantacorv_add_gui_test(firmware_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/firmware_test.cpp LIBS vantacorv_sim)

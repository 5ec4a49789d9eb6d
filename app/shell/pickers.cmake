# The key editor's emulation page and its function pickers.
target_sources(vantacorv_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/KeyMapPage3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyMapPickers.cpp)

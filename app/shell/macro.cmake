# The key editor's macro page: recorder, step list and pause styles.
target_sources(vantacorv_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MacroSteps.h
  ${CMAKE_CURRENT_LIST_DIR}/MacroSteps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyMapPage2.cpp)

# The backlight settings and the multi-key selection.
target_sources(vantacorv_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BacklightColours.h
  ${CMAKE_CURRENT_LIST_DIR}/BacklightColours.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BacklightPaint.h
  ${CMAKE_CURRENT_LIST_DIR}/BacklightPaint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BacklightWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/BacklightWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TavoDialogBkLightSettings.h
  ${CMAKE_CURRENT_LIST_DIR}/TavoDialogBkLightSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TavoDialogBkLightMultiSelect.h
  ${CMAKE_CURRENT_LIST_DIR}/TavoDialogBkLightMultiSelect.cpp)

# The firmware update window and its download worker.
target_sources(vantacorv_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TavoDialogFirmwareUpdate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareWorker.cpp)

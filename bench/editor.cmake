# SPDX-License-Identifier: GPL-3.0-or-later
# editor_open_bench: click on a key to the key editor's first paint, offscreen
# with the real skins, beside its limit.
if(TARGET vantacorv_shell AND TARGET VantaCorvRES)
  add_executable(editor_open_bench ${CMAKE_CURRENT_LIST_DIR}/editor_open_bench.cpp)
  target_link_libraries(editor_open_bench PRIVATE vantacorv_mainwindow vantacorv_keyeditor vantacorv_sim)
  add_dependencies(editor_open_bench VantaCorvRES)
endif()

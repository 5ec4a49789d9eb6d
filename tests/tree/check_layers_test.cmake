# SPDX-License-Identifier: GPL-3.0-or-later
# The floor check against small trees of its own: a tree that keeps every
# rule passes, and each broken rule is named. Run as a test:
#   cmake -DSOURCE_DIR=<top> -DWORK_DIR=<scratch folder> -P tests/tree/check_layers_test.cmake
cmake_minimum_required(VERSION 3.25)

set(fails "")

# A tree of the real shape: cmake/ with the check and the family list, and one
# file per floor a case needs.
function(run_check name expect_ok expected_lines)
  set(tree ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree}/cmake)
  file(COPY ${SOURCE_DIR}/cmake/CheckLayers.cmake ${SOURCE_DIR}/cmake/WindowFamilies.cmake
       DESTINATION ${tree}/cmake)
  set(i 0)
  list(LENGTH ARGN n)
  while(i LESS n)
    list(GET ARGN ${i} path)
    math(EXPR j "${i} + 1")
    list(GET ARGN ${j} text)
    string(REPLACE "|" "\n" text "${text}")
    file(WRITE ${tree}/${path} "${text}\n")
    math(EXPR i "${i} + 2")
  endwhile()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${tree}/cmake/CheckLayers.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT result EQUAL 0)
    set(fails "${fails}  ${name}: a tree that keeps the rules was refused:\n${err}\n" PARENT_SCOPE)
    return()
  endif()
  if(NOT expect_ok AND result EQUAL 0)
    set(fails "${fails}  ${name}: a broken tree passed\n" PARENT_SCOPE)
    return()
  endif()
  foreach(line ${expected_lines})
    string(FIND "${err}" "${line}" at)
    if(at EQUAL -1)
      set(fails "${fails}  ${name}: the report does not say \"${line}\":\n${err}\n" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

set(kept
  app/keytables/KeyTables.h "#pragma once"
  app/xml/XmlDocument.h "#include \"platform/hid.h\""
  platform/include/platform/hid.h "#pragma once"
  app/model/TavoModel.h "#include \"keytables/KeyTables.h\"|#include \"xml/XmlDocument.h\""
  app/layout/SkinElement.h "#include \"keytables/KeyTables.h\""
  app/widgets/SkinnedDialog.h "#include \"layout/SkinElement.h\"|#include <QDialog>"
  app/shell/TavoApp.h "#include \"model/TavoModel.h\"|#include \"widgets/SkinnedDialog.h\""
  app/keyeditor/KeyMapSettings.cpp "#include \"keyeditor/KeyMapSettings.h\"|#include \"shell/TavoApp.h\""
  app/keyeditor/KeyMapSettings.h "#pragma once"
  app/mainwindow/TavoDlg.cpp "#include \"shell/TavoApp.h\""
  tests/widgets/skinned_dialog_test.cpp "#include \"mainwindow/TavoDlg.h\"|#include \"model/TavoModel.h\"")
run_check(kept TRUE "" ${kept})

run_check(widgets_see_the_model FALSE
  "app/widgets/SkinnedDialog.cpp (widgets) includes app/model/TavoModel.h (model)"
  app/model/TavoModel.h "#pragma once"
  app/widgets/SkinnedDialog.cpp "#include \"model/TavoModel.h\"")

run_check(families_see_each_other FALSE
  "app/keyeditor/KeyMapSettings.cpp (keyeditor) includes app/mainwindow/TavoDlg.h (mainwindow)"
  app/mainwindow/TavoDlg.h "#pragma once"
  app/keyeditor/KeyMapSettings.cpp "#include \"mainwindow/TavoDlg.h\"")

run_check(leaves_stand_on_something FALSE
  "app/keytables/KeyTables.cpp (keytables) includes platform/include/platform/hid.h (platform);app/xml/XmlFile.cpp (xml) includes app/model/ItemList.h (model)"
  platform/include/platform/hid.h "#pragma once"
  app/model/ItemList.h "#pragma once"
  app/keytables/KeyTables.cpp "#include \"platform/hid.h\""
  app/xml/XmlFile.cpp "#include \"model/ItemList.h\"")

run_check(include_without_folder FALSE
  "app/shell/TavoApp.cpp includes \"TavoApp.h\" without its folder"
  app/shell/TavoApp.h "#pragma once"
  app/shell/TavoApp.cpp "#include \"TavoApp.h\"")

run_check(qt_below_the_kit FALSE
  "app/layout/WindowInfo.cpp: the layout floor includes Qt (<QRect>)"
  app/layout/WindowInfo.cpp "#include <QRect>")

run_check(source_compiled_by_path FALSE
  "docgen/CMakeLists.txt compiles a source of another folder"
  docgen/CMakeLists.txt "add_executable(docgen main.cpp \${CMAKE_SOURCE_DIR}/app/startup/StartManual.cpp)")

if(fails)
  message(FATAL_ERROR "The floor check is wrong:\n${fails}")
endif()
message(STATUS "The floor check passes the kept tree and names every broken rule")

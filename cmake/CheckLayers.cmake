# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the tree against its floors (docs/architecture.md): every include
# names its folder, every product source includes only headers of its own
# floor or of the floors it stands on, no window family includes another,
# nothing below the widget kit includes Qt, and no build file compiles a
# source of another folder by its path. Run as a test:
#   cmake -DSOURCE_DIR=<top of the tree> -P cmake/CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
include(${SOURCE_DIR}/cmake/WindowFamilies.cmake)

# The include roots, in the order the compiler searches them: an include
# "model/TavoModel.h" is app/model/TavoModel.h, "hwi/protocol.h" is
# hwi/include/hwi/protocol.h, "sim/sim_keyboard.h" is sim/sim_keyboard.h.
set(INCLUDE_ROOTS "" "app/" "platform/include/" "hwi/include/")

# The floor of a file, by its folder; tests and benchmarks stand on all of them.
# Each row: floor, folder prefix (first match wins).
set(FLOOR_FOLDERS
  hwi-api      hwi/include/
  hwi-shared   hwi/pathmatch/
  hwi-shared   hwi/firmwareimage/
  hwi-lib      hwi/src/
  platform     platform/
  sim          sim/
  keytables    app/keytables/
  xml          app/xml/
  model        app/model/
  layout       app/layout/
  startup      app/startup/
  skin-gen     res/generator/
  skin-lib     res/
  widgets      app/widgets/
  shell        app/shell/
  desktop      app/res/
  program      app/main.cpp
  cli          cli/
  docgen       docgen/
  top          tests/
  top          bench/)
foreach(family ${VANTACORV_WINDOW_FAMILIES})
  list(APPEND FLOOR_FOLDERS ${family} app/${family}/)
endforeach()

# What each floor may include besides itself.
set(MAY_platform)
set(MAY_hwi-api platform)
set(MAY_hwi-shared platform hwi-api)
set(MAY_hwi-lib platform hwi-api hwi-shared)
set(MAY_sim platform hwi-api)
# The key tables and the XML engine are leaves: the tools take them alone.
set(MAY_keytables)
set(MAY_xml platform)
set(MAY_model platform hwi-api hwi-shared keytables xml)
# The layout tables take the key tables and the device traits, never the model.
set(MAY_layout hwi-api keytables)
set(MAY_startup platform hwi-api)
set(MAY_skin-lib)
set(MAY_skin-gen hwi-api keytables layout skin-lib)
# The widget kit knows no configuration.
set(MAY_widgets platform hwi-api keytables layout skin-lib)
set(MAY_shell platform hwi-api keytables xml model layout skin-lib widgets)
# The window families stand on the shell, never on each other.
foreach(family ${VANTACORV_WINDOW_FAMILIES})
  set(MAY_${family} ${MAY_shell} shell)
endforeach()
list(APPEND MAY_firmware hwi-shared)
list(APPEND MAY_mainwindow startup)
set(MAY_desktop platform hwi-api layout skin-lib widgets)
set(MAY_program ${MAY_shell} shell startup sim ${VANTACORV_WINDOW_FAMILIES})
set(MAY_cli platform hwi-api hwi-shared keytables xml model)
set(MAY_docgen platform hwi-api cli sim startup)
# Floors that must not see Qt.
set(NO_QT platform hwi-api hwi-shared hwi-lib sim keytables xml model layout startup skin-lib cli
    docgen)

function(floor_of path out)
  list(LENGTH FLOOR_FOLDERS n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET FLOOR_FOLDERS ${i} floor)
    list(GET FLOOR_FOLDERS ${j} prefix)
    string(FIND "${path}" "${prefix}" at)
    if(at EQUAL 0)
      set(${out} ${floor} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES false
     ${SOURCE_DIR}/platform/*.[ch]pp ${SOURCE_DIR}/platform/*.h
     ${SOURCE_DIR}/hwi/*.[ch]pp ${SOURCE_DIR}/hwi/*.h
     ${SOURCE_DIR}/sim/*.[ch]pp ${SOURCE_DIR}/sim/*.h
     ${SOURCE_DIR}/app/*.[ch]pp ${SOURCE_DIR}/app/*.h
     ${SOURCE_DIR}/res/*.[ch]pp ${SOURCE_DIR}/res/*.h
     ${SOURCE_DIR}/cli/*.[ch]pp ${SOURCE_DIR}/cli/*.h
     ${SOURCE_DIR}/tests/*.[ch]pp ${SOURCE_DIR}/tests/*.h
     ${SOURCE_DIR}/bench/*.[ch]pp ${SOURCE_DIR}/bench/*.h
     ${SOURCE_DIR}/docgen/*.[ch]pp ${SOURCE_DIR}/docgen/*.h)

set(problems "")

foreach(src ${sources})
  floor_of("${src}" floor)
  get_filename_component(folder "${src}" DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*|Qt[A-Za-z]*/[^>]*)>")
      if(floor IN_LIST NO_QT)
        string(APPEND problems "  ${src}: the ${floor} floor includes Qt (<${CMAKE_MATCH_1}>)\n")
      endif()
      continue()
    endif()
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    # A header of the tree is named with its folder, even beside its includer.
    if(NOT included MATCHES "/" AND EXISTS ${SOURCE_DIR}/${folder}/${included})
      string(APPEND problems "  ${src} includes \"${included}\" without its folder\n")
      continue()
    endif()
    set(owner "")
    foreach(root ${INCLUDE_ROOTS})
      if(EXISTS ${SOURCE_DIR}/${root}${included} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${root}${included})
        set(owner "${root}${included}")
        break()
      endif()
    endforeach()
    if(owner STREQUAL "" OR floor STREQUAL "" OR floor STREQUAL "top")
      continue() # generated at build time or a system header; tests see every floor
    endif()
    floor_of("${owner}" target)
    if(target STREQUAL floor OR target IN_LIST MAY_${floor})
      continue()
    endif()
    string(APPEND problems "  ${src} (${floor}) includes ${owner} (${target})\n")
  endforeach()
endforeach()

# Every target compiles the sources of its own folder: a source named by its
# path from the top of the tree would be built into two targets.
file(GLOB_RECURSE build_files RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES false
     ${SOURCE_DIR}/CMakeLists.txt ${SOURCE_DIR}/*/CMakeLists.txt ${SOURCE_DIR}/*.cmake)
# (The check's own test writes such lines into its small trees.)
list(FILTER build_files EXCLUDE REGEX "^(build|\\.|tests/tree/)")
foreach(build_file ${build_files})
  file(STRINGS ${SOURCE_DIR}/${build_file} lines
       REGEX "\\$\\{(CMAKE_SOURCE_DIR|PROJECT_SOURCE_DIR)\\}/[^ )]*\\.(cpp|c)([ )]|$)")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    string(APPEND problems "  ${build_file} compiles a source of another folder: ${line}\n")
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "The tree breaks its floors (docs/architecture.md):\n${problems}")
endif()
list(LENGTH sources count)
message(STATUS "Floors kept: ${count} sources checked")

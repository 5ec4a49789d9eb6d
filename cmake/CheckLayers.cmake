# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the tree against its floors (docs/architecture.md): every product
# source includes only headers of its own floor or of the floors it stands
# on, no window family includes another, nothing below the shell includes
# Qt, and no two sources share a file name. Run as a test:
#   cmake -DSOURCE_DIR=<top of the tree> -P cmake/CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# The floor of a file, by its folder; tests and benchmarks stand on all of them.
# Each row: floor, folder prefix (first match wins).
set(FLOOR_FOLDERS
  hwi-api      hwi/include/
  hwi-shared   hwi/pathmatch/
  hwi-shared   hwi/firmwareimage/
  hwi-lib      hwi/src/
  platform     platform/
  sim          sim/
  model        app/model/
  layout       app/layout/
  skin-gen     res/generator/
  skin-lib     res/
  shell        app/shell/
  keyeditor    app/keyeditor/
  backlight    app/backlight/
  firmware     app/firmware/
  heatmap      app/heatmap/
  desktop      app/res/
  program      app/main.cpp
  cli          cli/
  top          tests/
  top          bench/
  top          docgen/)

# What each floor may include besides itself.
set(MAY_platform)
set(MAY_hwi-api platform)
set(MAY_hwi-shared platform hwi-api)
set(MAY_hwi-lib platform hwi-api hwi-shared)
set(MAY_sim platform hwi-api)
set(MAY_model platform hwi-api hwi-shared)
set(MAY_layout platform hwi-api model)
set(MAY_skin-lib)
set(MAY_skin-gen platform hwi-api model layout skin-lib)
set(MAY_shell platform hwi-api model layout skin-lib)
# The window families stand on the shell, never on each other.
set(MAY_keyeditor platform hwi-api model layout skin-lib shell)
set(MAY_backlight platform hwi-api model layout skin-lib shell)
set(MAY_firmware platform hwi-api hwi-shared model layout skin-lib shell)
set(MAY_heatmap platform hwi-api model layout skin-lib shell)
set(MAY_desktop platform hwi-api model layout skin-lib shell)
set(MAY_program platform hwi-api model layout skin-lib shell keyeditor backlight firmware heatmap
    sim)
set(MAY_cli platform hwi-api hwi-shared model)
# Floors that must not see Qt.
set(NO_QT platform hwi-api hwi-shared hwi-lib sim model layout skin-lib cli)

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

# Where each include resolves: a public header by its path under include/
# ("hwi/protocol.h"), a test support header by its path under tests/
# ("support/process.h"), anything else by its file name alone.
foreach(src ${sources})
  if(src MATCHES "/include/(.+)$")
    set(key "${CMAKE_MATCH_1}")
  elseif(src MATCHES "^tests/(support/.+)$")
    set(key "${CMAKE_MATCH_1}")
  else()
    get_filename_component(key "${src}" NAME)
    string(TOLOWER "${key}" lower)
    if(DEFINED NAME_${lower})
      string(APPEND problems "  ${src} and ${NAME_${lower}} share a file name\n")
    endif()
    set(NAME_${lower} "${src}")
  endif()
  set(OWNER_${key} "${src}")
endforeach()

foreach(src ${sources})
  floor_of("${src}" floor)
  if(floor STREQUAL "" OR floor STREQUAL "top")
    continue()
  endif()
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
    if(NOT DEFINED OWNER_${included})
      continue() # generated at build time or a system header
    endif()
    floor_of("${OWNER_${included}}" target)
    if(target STREQUAL floor OR target IN_LIST MAY_${floor})
      continue()
    endif()
    string(APPEND problems
           "  ${src} (${floor}) includes ${OWNER_${included}} (${target})\n")
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "The tree breaks its floors (docs/architecture.md):\n${problems}")
endif()
list(LENGTH sources count)
message(STATUS "Floors kept: ${count} sources checked")

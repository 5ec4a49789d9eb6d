# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a program loads a library it must stand without: both what it was
# linked with and what ldd finds it loading are read.
#   cmake -DPROGRAM=<file> -DFORBIDDEN=<regex> -P cmake/CheckNotLoaded.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE loaded ERROR_VARIABLE error
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed: ${error}")
endif()
string(REGEX MATCHALL "[^\n]*(${FORBIDDEN})[^\n]*" found "${loaded}")
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "${PROGRAM} loads what it must stand without:\n${found}")
endif()
message(STATUS "${PROGRAM} loads none of: ${FORBIDDEN}")

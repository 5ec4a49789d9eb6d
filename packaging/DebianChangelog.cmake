# SPDX-License-Identifier: GPL-3.0-or-later
# Writes CHANGELOG.md as the package's changelog.gz: each "## VERSION - DATE"
# section becomes an entry in the form Debian tools read (dpkg-parsechangelog,
# lintian), its "- " items the entry's "* " lines, and the file is compressed
# with gzip -9n (no name or time in it, so that two builds give the same bytes).
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog.gz -DPACKAGE=vantacorv
#         -DVERSION=0.1.0 "-DMAINTAINER=Name <address>" -P DebianChangelog.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var INPUT OUTPUT PACKAGE VERSION MAINTAINER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "DebianChangelog.cmake: ${var} is not set")
  endif()
endforeach()

# "Mon, 14 Dec 2026 00:00:00 +0000" for 2026-12-14 (Zeller's congruence for the day).
function(rfc2822_date iso out)
  if(NOT iso MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "DebianChangelog.cmake: a release date is not YYYY-MM-DD: ${iso}")
  endif()
  set(y ${CMAKE_MATCH_1})
  math(EXPR m "1${CMAKE_MATCH_2} - 100")
  math(EXPR d "1${CMAKE_MATCH_3} - 100")
  if(m LESS 1 OR m GREATER 12 OR d LESS 1 OR d GREATER 31)
    message(FATAL_ERROR "DebianChangelog.cmake: no such date: ${iso}")
  endif()
  set(zy ${y})
  set(zm ${m})
  if(m LESS 3)
    math(EXPR zm "${m} + 12")
    math(EXPR zy "${y} - 1")
  endif()
  math(EXPR h "(${d} + (13 * (${zm} + 1)) / 5 + ${zy} % 100 + (${zy} % 100) / 4 + (${zy} / 100) / 4 + 5 * (${zy} / 100)) % 7")
  set(days Sat Sun Mon Tue Wed Thu Fri)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET days ${h} day)
  math(EXPR mi "${m} - 1")
  list(GET months ${mi} month)
  if(d LESS 10)
    set(d "0${d}")
  endif()
  set(${out} "${day}, ${d} ${month} ${y} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# One list element a line; the characters a CMake list gives a meaning to are
# held as one-character stand-ins until the text is written.
string(ASCII 1 SEMICOLON)
string(ASCII 2 OPEN)
string(ASCII 3 CLOSE)
file(READ ${INPUT} content)
string(REPLACE ";" "${SEMICOLON}" content "${content}")
string(REPLACE "[" "${OPEN}" content "${content}")
string(REPLACE "]" "${CLOSE}" content "${content}")
string(REPLACE "\r" "" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
set(text "")
set(entry_version "")
set(entry_date "")
set(items "")

# Ends the entry being gathered.
macro(close_entry)
  if(entry_version)
    if(NOT items)
      message(FATAL_ERROR "DebianChangelog.cmake: ${entry_version} lists no changes")
    endif()
    rfc2822_date(${entry_date} stamp)
    string(APPEND text "${PACKAGE} (${entry_version}) unstable${SEMICOLON} urgency=medium\n\n${items}\n"
                       " -- ${MAINTAINER}  ${stamp}\n\n")
  endif()
  set(items "")
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^## ([^ ]+) - ([0-9-]+)$")
    close_entry()
    set(entry_version ${CMAKE_MATCH_1})
    set(entry_date ${CMAKE_MATCH_2})
    set(last "")
    if(NOT text AND NOT entry_version STREQUAL VERSION)
      message(FATAL_ERROR "DebianChangelog.cmake: the newest section is ${entry_version}, "
                          "the project is ${VERSION}: add a section for this release")
    endif()
  elseif(NOT entry_version)
    # The file's own heading and introduction.
  elseif(line MATCHES "^- (.*)$")
    if(last STREQUAL "paragraph")
      string(APPEND items "\n")
    endif()
    string(APPEND items "  * ${CMAKE_MATCH_1}\n")
    set(last item)
  elseif(line MATCHES "^  +(.*)$" AND items)
    string(APPEND items "    ${CMAKE_MATCH_1}\n")
  elseif(line STREQUAL "")
  else()
    # A paragraph of the section, before or between its items.
    if(last STREQUAL "item")
      string(APPEND items "\n")
    endif()
    string(APPEND items "  ${line}\n")
    set(last paragraph)
  endif()
endforeach()
close_entry()
if(NOT text)
  message(FATAL_ERROR "DebianChangelog.cmake: ${INPUT} has no \"## VERSION - DATE\" section")
endif()

# Markdown's emphasis marks mean nothing in a plain-text changelog.
string(REPLACE "**" "" text "${text}")
string(REGEX REPLACE "\n\n$" "\n" text "${text}")

# Debian's tools want the lines of changes within 80 columns.
string(REPLACE "\n" ";" out_lines "${text}")
foreach(line IN LISTS out_lines)
  string(LENGTH "${line}" length)
  if(length GREATER 80 AND NOT line MATCHES "^ -- ")
    message(FATAL_ERROR "DebianChangelog.cmake: a line of ${INPUT} comes out longer than 80 "
                        "columns (keep its lines within 78): ${line}")
  endif()
endforeach()

string(REPLACE "${SEMICOLON}" ";" text "${text}")
string(REPLACE "${OPEN}" "[" text "${text}")
string(REPLACE "${CLOSE}" "]" text "${text}")

get_filename_component(dir ${OUTPUT} DIRECTORY)
set(plain ${dir}/changelog)
file(WRITE ${plain} "${text}")
execute_process(COMMAND gzip -9n -c ${plain} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "DebianChangelog.cmake: gzip failed (${rc})")
endif()

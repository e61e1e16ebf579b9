# Usage: cmake -DCOPY=src/polynomial-steps.cpp -DORIGINAL=src/polynomial.cpp -P stepscopy.cmake
# Passes when the copy that reports the steps for the page is the original
# line for line once its reports are taken out: its head up to `#line 1`,
# each ` seen(...);` and each `compared(...)`, `moved(...)` or `returned(...)`
# around a condition or a value.
# Then every report names the original's line. Otherwise shows the first
# line that differs.
cmake_minimum_required(VERSION 3.25)

file(READ "${COPY}" copy)
file(READ "${ORIGINAL}" original)

string(FIND "${copy}" "\n#line 1\n" head)
if(head EQUAL -1)
  message(FATAL_ERROR "${COPY}: no line `#line 1` before the functions")
endif()
math(EXPR head "${head} + 9")
string(SUBSTRING "${copy}" ${head} -1 copy)

string(REGEX REPLACE " seen\\([^;\n]*\\);" "" bare "${copy}")
string(REGEX REPLACE "(compared|moved|returned)\\(([^(),\n]*)(, {[^}\n]*})?\\)" "\\2" bare "${bare}")

if(bare STREQUAL original)
  message(STATUS "${COPY} without its reports is ${ORIGINAL}")
  return()
endif()

# CMake's lists split at semicolons: the lines keep theirs under another name.
foreach(text IN ITEMS bare original)
  string(REPLACE ";" "<semicolon>" ${text} "${${text}}")
  string(REPLACE "\n" ";" ${text} "${${text}}")
  list(LENGTH ${text} ${text}_lines)
endforeach()
set(line 0)
while(line LESS bare_lines AND line LESS original_lines)
  list(GET bare ${line} a)
  list(GET original ${line} b)
  if(NOT a STREQUAL b)
    break()
  endif()
  math(EXPR line "${line} + 1")
endwhile()
set(a "(none: the file ends)")
set(b "(none: the file ends)")
if(line LESS bare_lines)
  list(GET bare ${line} a)
endif()
if(line LESS original_lines)
  list(GET original ${line} b)
endif()
string(REPLACE "<semicolon>" ";" a "${a}")
string(REPLACE "<semicolon>" ";" b "${b}")
math(EXPR line "${line} + 1")
message(FATAL_ERROR "${COPY} without its reports differs from ${ORIGINAL} at line ${line}:\n"
                    "  copy:     ${a}\n  original: ${b}")

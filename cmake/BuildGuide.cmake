# Makes the user guide, index.html, from the README (up to its developers'
# part) with cmark, and puts the screenshots beside it.
#   cmake -DREADME=... -DDOCS=... -DLICENSE=... -DOUT=... [-DHOST=windows] -P BuildGuide.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${README}" text)
string(FIND "${text}" "## For developers" developers)
if(developers GREATER -1)
  string(SUBSTRING "${text}" 0 ${developers} text)
endif()
# Building from source is for the repository's readers, not the installed guide's.
string(FIND "${text}" "## Set up (Debian 12)" setUp)
if(setUp GREATER -1)
  string(SUBSTRING "${text}" ${setUp} -1 rest)
  string(SUBSTRING "${rest}" 3 -1 afterHeading)
  string(FIND "${afterHeading}" "\n## " nextHeading)
  string(SUBSTRING "${text}" 0 ${setUp} before)
  math(EXPR nextStart "${nextHeading} + 1")
  string(SUBSTRING "${afterHeading}" ${nextStart} -1 after)
  set(text "${before}${after}")
endif()
# Parts marked <!-- only linux --> ... <!-- end --> or <!-- only windows --> ... <!-- end -->
# belong to that system's guide only.
if(NOT HOST)
  set(HOST linux)
endif()
foreach(other IN ITEMS linux windows)
  if(other STREQUAL HOST)
    continue()
  endif()
  while(TRUE)
    string(FIND "${text}" "<!-- only ${other} -->" start)
    if(start EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" ${start} -1 rest)
    string(FIND "${rest}" "<!-- end -->" length)
    if(length EQUAL -1)
      message(FATAL_ERROR "<!-- only ${other} --> without its <!-- end -->")
    endif()
    math(EXPR after "${start} + ${length} + 12")
    string(SUBSTRING "${text}" 0 ${start} before)
    string(SUBSTRING "${text}" ${after} -1 rest)
    # A part on lines of its own goes with its lines.
    string(REGEX MATCH "(^|\n)[ ]*$" lineStart "${before}")
    if(lineStart AND rest MATCHES "^\n")
      string(REGEX REPLACE "[ ]+$" "" before "${before}")
      string(SUBSTRING "${rest}" 1 -1 rest)
    endif()
    set(text "${before}${rest}")
  endwhile()
endforeach()
# This system's own markers go, with the lines they stand on alone.
string(REGEX REPLACE "\n[ ]*<!-- (only ${HOST}|end) -->\n" "\n" text "${text}")
string(REGEX REPLACE "<!-- (only ${HOST}|end) -->" "" text "${text}")
file(WRITE "${OUT}/guide.md" "${text}")
execute_process(COMMAND cmark --to html "${OUT}/guide.md" OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark could not make the user guide")
endif()
file(REMOVE "${OUT}/guide.md")
file(WRITE "${OUT}/index.html" "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>Velbrook user guide</title>
<style>
body { font-family: sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em; line-height: 1.45; }
pre, code { background: #f3f3f3; }
pre { padding: 0.6em; overflow-x: auto; }
img { max-width: 100%; }
</style>
</head>
<body>
${body}</body>
</html>
")
# The guide links the licence beside it.
file(COPY "${LICENSE}" DESTINATION "${OUT}")
file(MAKE_DIRECTORY "${OUT}/docs")
file(GLOB screenshots "${DOCS}/screenshot*.png")
file(COPY ${screenshots} DESTINATION "${OUT}/docs")

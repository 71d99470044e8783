# cmake -DCHECK=<CheckLayers.cmake> -DFIXTURE=<dir> -P ExpectWrongIncludes.cmake
# The check of the libraries' includes, run on a small tree that breaks every
# rule once beside includes that are allowed: it must fail and name exactly
# the wrong ones.
cmake_minimum_required(VERSION 3.20)
set(expected
  "sys/Up.h includes engine/BatchReport.h: sys may use nothing of ours"
  "sys/posix/UpPosix.cpp includes i18n/TextIds.h: sys may use nothing of ours"
  "engine/Words.cpp includes i18n/TextIds.h: engine may use sys"
  "engine/Words.cpp includes cli/CommandLine.h: engine may use sys"
  "i18n/Report.cpp includes app/WxText.h: i18n may use engine, sys"
  "app/Window.cpp includes ../engine/BatchDriver.h: headers are named from src/, never with \"..\""
  "app/Window.cpp includes cli/CommandLine.h: app may use i18n, engine, sys"
  "cli/Tool.cpp includes app/WxText.h: cli may use i18n, engine, sys")

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "The check passed a tree with wrong includes:\n${output}")
endif()
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "Not named: ${line}")
  endif()
endforeach()
# Nothing else: the allowed includes (<sys/types.h>, a library's own headers
# and those below it, a commented-out line) are not named.
string(REGEX MATCHALL "[^\n]* includes [^\n]*" lines "${output}")
list(LENGTH lines count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "Named ${count} includes, not ${wanted}:\n${output}")
endif()

# Runs one scenario: cmake -DREPLAY=... -DMKDEMO=... -DSCREENS=... -DSCENARIOS=...
#   -DNAME=... -DWORK=... [-DRECORD=ON] -P RunScenario.cmake
# With RECORD=ON the output is written to <name>.expected instead of compared.
foreach(var REPLAY MKDEMO SCREENS SCENARIOS NAME WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunScenario.cmake needs -D${var}=...")
  endif()
endforeach()

set(script ${SCENARIOS}/${NAME}.keys)
set(expected ${SCENARIOS}/${NAME}.expected)
set(fixture ${SCENARIOS}/${NAME}.dir)
set(files ${SCENARIOS}/${NAME}.files)
set(data ${WORK}/data)
set(output ${WORK}/output.txt)

# A fresh data directory: the screen images, then the fixture folder or else the demo files.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${data})
file(COPY ${SCREENS}/START.ZPA ${SCREENS}/MEM.ZPA DESTINATION ${data})
if(IS_DIRECTORY ${fixture})
  file(COPY ${fixture}/ DESTINATION ${data})
else()
  execute_process(COMMAND ${MKDEMO} ${data} RESULT_VARIABLE demo_status OUTPUT_QUIET ERROR_QUIET)
  if(NOT demo_status EQUAL 0)
    message(FATAL_ERROR "mkdemo failed (${demo_status})")
  endif()
endif()

# The options on the script's first line: <# options: --date 1990-06-01 --attrs>
file(STRINGS ${script} first_line LIMIT_COUNT 1)
set(options "")
if(first_line MATCHES "^<#[ \t]*options:([^>]*)>")
  separate_arguments(options UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()

# Run in the data directory, so that relative paths of the options (--printer
# LPT1.PRN) land there and can be checked with the other files.
execute_process(COMMAND ${REPLAY} --dir ${data} --out ${output} ${options} ${script}
                WORKING_DIRECTORY ${data}
                RESULT_VARIABLE status
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0 AND NOT status EQUAL 3)
  message(FATAL_ERROR "zpa-replay failed with status ${status}:\n${errors}")
endif()

if(RECORD)
  file(COPY_FILE ${output} ${expected})
  message(STATUS "recorded ${expected}")
  return()
endif()

# Reports go to standard output as they are (message() would re-flow the diff).
find_program(DIFF diff)
set(failed FALSE)
function(report text)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
  set(failed TRUE PARENT_SCOPE)
endfunction()
function(show_difference wanted_file actual_file wanted_label)
  if(DIFF)
    execute_process(COMMAND ${DIFF} -u --label ${wanted_label} --label actual ${wanted_file} ${actual_file})
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "(no diff program here; compare ${actual_file})")
  endif()
endfunction()

if(NOT EXISTS ${expected})
  report("no ${NAME}.expected yet: record it with sh tests/scenarios/record.sh BUILD_DIR ${NAME}")
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected} ${output} RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    report("the output differs from ${NAME}.expected:")
    show_difference(${expected} ${output} ${NAME}.expected)
  endif()
endif()

if(IS_DIRECTORY ${files})
  file(GLOB_RECURSE wanted RELATIVE ${files} ${files}/*)
  foreach(name ${wanted})
    if(NOT EXISTS ${data}/${name})
      report("the data directory has no ${name}")
      continue()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${files}/${name} ${data}/${name}
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      report("${name} in the data directory differs from ${NAME}.files/${name}:")
      show_difference(${files}/${name} ${data}/${name} ${NAME}.files/${name})
    endif()
  endforeach()
endif()

if(failed)
  message(FATAL_ERROR "scenario ${NAME} failed (its data directory: ${data})")
endif()

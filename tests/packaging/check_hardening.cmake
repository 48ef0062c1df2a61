# Reads the program's ELF headers as Debian's hardening-check does; checks fortified libc calls on
# the probe, by its imports and by what an overflow does to it.
#   cmake -DPROGRAM=<executable> -DPROBE=<probe> -P check_hardening.cmake

find_program(READELF readelf REQUIRED)
function(readelf out)
  execute_process(COMMAND "${READELF}" ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "readelf ${ARGN} failed")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

readelf(header -hW "${PROGRAM}")
readelf(segments -lW "${PROGRAM}")
readelf(dynamic -dW "${PROGRAM}")
readelf(symbols --dyn-syms -W "${PROGRAM}")
readelf(probe_symbols --dyn-syms -W "${PROBE}")

set(failures)
# name; text to search; pattern that must match
foreach(check
    "position independent (PIE)|header|Type:[ ]+DYN"
    "PIE flag|dynamic|FLAGS_1\\)[ ]+Flags:.*PIE"
    "read-only relocations (RELRO)|segments|GNU_RELRO"
    "immediate binding (-z now)|dynamic|\\(FLAGS\\)[ ]+.*BIND_NOW"
    "stack protector|symbols|__stack_chk_fail"
    "fortified libc calls (_FORTIFY_SOURCE)|probe_symbols|__memcpy_chk")
  string(REPLACE "|" ";" parts "${check}")
  list(GET parts 0 name)
  list(GET parts 1 text)
  list(GET parts 2 pattern)
  if(NOT "${${text}}" MATCHES "${pattern}")
    list(APPEND failures "${name}")
  endif()
endforeach()
if(failures)
  list(JOIN failures ", " failures)
  message(FATAL_ERROR "not hardened: ${failures}")
endif()

execute_process(COMMAND "${PROBE}" "a run file name far longer than sixteen bytes"
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE stderr)
if(result EQUAL 0 OR NOT stderr MATCHES "buffer overflow detected")
  message(FATAL_ERROR "an overflowing copy was not stopped by fortified libc (status ${result}): ${stderr}")
endif()

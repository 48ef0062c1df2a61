# Runs `npm ci` in UI_DIR unless node_modules already matches package-lock.json.
# npm writes node_modules/.package-lock.json after every install, so an install
# that is at least as new as the lock file is current; a second build folder
# then reuses it instead of reinstalling under another build's feet.
#
#   cmake -DUI_DIR=<ui> -DNPM=<npm> -DSTAMP=<file> -P npm_ci_if_needed.cmake

set(lock "${UI_DIR}/package-lock.json")
set(installed "${UI_DIR}/node_modules/.package-lock.json")

set(needed TRUE)
if(EXISTS "${installed}")
  file(TIMESTAMP "${lock}" lock_time "%s" UTC)
  file(TIMESTAMP "${installed}" installed_time "%s" UTC)
  if(NOT lock_time GREATER installed_time)
    set(needed FALSE)
  endif()
endif()

if(needed)
  message(STATUS "Installing the UI packages (npm ci)")
  execute_process(COMMAND "${NPM}" ci --no-audit --no-fund
                  WORKING_DIRECTORY "${UI_DIR}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${UI_DIR}")
  endif()
endif()
file(TOUCH "${STAMP}")

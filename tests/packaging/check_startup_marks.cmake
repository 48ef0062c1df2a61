# The start-up marks are in an executable exactly when it was built with them: the build that users
# run prints no timeline and holds none of its text.
#   cmake -DPROGRAM=<executable> -DMARKS=<ON|OFF> -P check_startup_marks.cmake

file(STRINGS "${PROGRAM}" found REGEX "torkvane-mark|pageTimeline")
if(MARKS AND NOT found)
  message(FATAL_ERROR "${PROGRAM} was built with TORKVANE_STARTUP_MARKS but carries no marks")
elseif(NOT MARKS AND found)
  message(FATAL_ERROR "${PROGRAM} was built without TORKVANE_STARTUP_MARKS but carries their text:\n${found}")
endif()

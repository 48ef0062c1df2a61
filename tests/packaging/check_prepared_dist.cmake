# Configures a second build that takes the web document already built into DIST, builds its
# document table, and checks that neither Node.js nor npm was looked for and that the table equals
# the one built through npm. A folder without a built document is refused at configure time.
#   cmake -DBUILD=<build folder> -DSOURCE=<source tree> -DDIST=<built ui/dist> -DSCRATCH=<folder>
#         -DGENERATOR=<generator> -P check_prepared_dist.cmake

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/empty")

execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${SCRATCH}/refused" -G "${GENERATOR}"
                        -DTORKVANE_UI_DIST=${SCRATCH}/empty
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
if(result EQUAL 0 OR NOT error MATCHES "holds no index\\.html")
  message(FATAL_ERROR "a folder without a built web document was not refused:\n${error}")
endif()

set(build "${SCRATCH}/build")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${build}" -G "${GENERATOR}"
                        -DCMAKE_BUILD_TYPE=Release -DTORKVANE_UI_DIST=${DIST}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring with a prepared web document failed:\n${error}")
endif()
file(STRINGS "${build}/CMakeCache.txt" looked_for REGEX "^(NODE|NPM|NPX)_EXECUTABLE")
if(looked_for)
  message(FATAL_ERROR "a build from a prepared web document looked for Node.js or npm: ${looked_for}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" --target torkvane_config
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building from a prepared web document failed:\n${output}${error}")
endif()
file(READ "${build}/generated/ui_documents.cpp" prepared)
file(READ "${BUILD}/generated/ui_documents.cpp" built)
if(NOT prepared STREQUAL built)
  message(FATAL_ERROR "the document table from the prepared web document differs from the built one")
endif()

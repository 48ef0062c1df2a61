# Installs the build into a scratch prefix and checks that the program, its
# desktop entry and every hicolor icon land where desktops look for them.
#   cmake -DBUILD=<build folder> -DPREFIX=<scratch folder> -P check_install.cmake

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}" --strip
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(expected bin/torkvane share/applications/com.torkvane.app.desktop
    share/icons/hicolor/scalable/apps/com.torkvane.app.svg)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/com.torkvane.app.png)
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(READ "${PREFIX}/share/applications/com.torkvane.app.desktop" entry)
foreach(line "Type=Application" "Name=Torkvane" "Exec=torkvane" "Icon=com.torkvane.app"
             "StartupWMClass=com.torkvane.app")
  string(FIND "${entry}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "desktop entry lacks ${line}")
  endif()
endforeach()

# Run by cpack on each package it made, before copying it out (CPACK_POST_BUILD_SCRIPTS): the ar
# members of a .deb (debian-binary, control.tar.*, data.tar.*) get mode 0644. cpack writes them as
# files first and the archive takes their modes, which the umask of whoever runs cpack decides.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is no ar archive")
  endif()
  file(SIZE "${package}" size)
  set(at 8)
  while(at LESS size)
    # An ar header: name 16, date 12, owner 6, group 6, mode 8 (octal), size 10, magic 2.
    math(EXPR size_at "${at} + 48")
    file(READ "${package}" member_size OFFSET ${size_at} LIMIT 10)
    string(STRIP "${member_size}" member_size)
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND dd "of=${package}" bs=1 "seek=${mode_at}" conv=notrunc status=none
                    INPUT_FILE "${CMAKE_CURRENT_LIST_DIR}/deb_member_mode.txt" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "could not set the member modes of ${package}")
    endif()
    math(EXPR at "${at} + 60 + ${member_size} + (${member_size} % 2)")
  endwhile()
endforeach()

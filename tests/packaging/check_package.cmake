# Builds the Debian package of a build folder into a scratch folder and checks it as a user's
# system would meet it: its control fields, its files, and the desktop entry, AppStream data,
# copyright and changelog inside it; lintian too where it is installed. A second cpack under
# umask 077 must give the same bytes.
#   cmake -DCPACK=<cpack> -DBUILD=<build folder> -DSOURCE=<source tree> -DSCRATCH=<folder>
#         -DPYTHON=<python3> -DNOTICES=<ui/dist/.vite/third-party.json> -P check_package.cmake

find_program(DPKG dpkg REQUIRED)
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(GZIP gzip REQUIRED)
find_program(LINTIAN lintian)

function(run out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${result}):\n${text}${error}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(failures)
function(expect what text pattern)
  if(NOT "${text}" MATCHES "${pattern}")
    set(failures "${failures}\n  ${what}" PARENT_SCOPE)
  endif()
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
run(ignored "${CPACK}" -G DEB --config "${BUILD}/CPackConfig.cmake" -B "${SCRATCH}")
run(arch "${DPKG}" --print-architecture)
string(STRIP "${arch}" arch)
set(deb "${SCRATCH}/torkvane_0.1.0_${arch}.deb")
if(NOT EXISTS "${deb}")
  message(FATAL_ERROR "cpack made no ${deb}")
endif()

run(control "${DPKG_DEB}" --field "${deb}")
expect("package name" "${control}" "\nPackage: torkvane\n")
expect("version" "${control}" "\nVersion: 0\\.1\\.0\n")
# shlibdeps turns the linked libraries into versioned dependencies.
expect("WebKitGTK dependency" "${control}" "\nDepends: [^\n]*libwebkit2gtk-4\\.1-0 \\(>= [^\n]*\n")
expect("C library dependency" "${control}" "\nDepends: [^\n]*libc6 \\(>= ")
expect("summary and a description of several lines" "${control}"
       "\nDescription: [^\n]+\n [^\n]+\n [^\n]+\n")
expect("maintainer" "${control}" "\nMaintainer: [^\n]+ <[^\n]+@[^\n]+>\n")

set(root "${SCRATCH}/root")
run(ignored "${DPKG_DEB}" --extract "${deb}" "${root}")
set(expected
    usr/bin/torkvane
    usr/share/applications/com.torkvane.app.desktop
    usr/share/metainfo/com.torkvane.app.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/com.torkvane.app.svg
    usr/share/man/man1/torkvane.1.gz
    usr/share/doc/torkvane/copyright
    usr/share/doc/torkvane/changelog.gz)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/com.torkvane.app.png)
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${root}/${path}")
    set(failures "${failures}\n  not in the package: ${path}")
  endif()
endforeach()

run(ignored "${APPSTREAMCLI}" validate --no-net "${root}/usr/share/metainfo/com.torkvane.app.metainfo.xml")
run(ignored "${DESKTOP_FILE_VALIDATE}" "${root}/usr/share/applications/com.torkvane.app.desktop")
file(READ "${root}/usr/share/metainfo/com.torkvane.app.metainfo.xml" metainfo)
expect("AppStream release 0.1.0" "${metainfo}" "<release version=\"0\\.1\\.0\"")
expect("AppStream launchable" "${metainfo}" ">com\\.torkvane\\.app\\.desktop</launchable>")
file(READ "${root}/usr/share/applications/com.torkvane.app.desktop" entry)
expect("German name" "${entry}" "\nName\\[de\\]=[^\n]+\n")
expect("German comment" "${entry}" "\nComment\\[de\\]=[^\n]+\n")

# Machine-readable, with a paragraph per embedded npm package (check_copyright.py).
execute_process(COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/check_copyright.py"
                        "${root}/usr/share/doc/torkvane/copyright" "${NOTICES}"
                OUTPUT_VARIABLE ignored ERROR_VARIABLE copyright_error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  set(failures "${failures}\n  ${copyright_error}")
endif()
file(READ "${root}/usr/share/doc/torkvane/copyright" copyright)
expect("our own paragraph" "${copyright}" "\n\nFiles: \\*\nCopyright: 2026 The Torkvane developers\nLicense: Expat\n")
run(changelog "${GZIP}" -dc "${root}/usr/share/doc/torkvane/changelog.gz")
expect("changelog entry for 0.1.0" "${changelog}" "^torkvane \\(0\\.1\\.0\\) ")

if(LINTIAN)
  # lintian ends non-zero on an error tag and on a fault of its own; warnings and notes pass. No tag
  # about the copyright file is accepted, also among the pedantic ones.
  execute_process(COMMAND "${LINTIAN}" --no-cfg --fail-on error --pedantic --display-info "${deb}" OUTPUT_VARIABLE tags
                  ERROR_VARIABLE lintian_error RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    set(failures "${failures}\n  lintian (status ${result}):\n${tags}${lintian_error}")
  endif()
  string(REGEX MATCHALL "[^\n]*copyright[^\n]*" copyright_tags "${tags}")
  if(copyright_tags)
    list(JOIN copyright_tags "\n    " copyright_tags)
    set(failures "${failures}\n  lintian tags about the copyright file:\n    ${copyright_tags}")
  endif()
else()
  message(STATUS "lintian is not installed: skipped")
endif()

# cpack gives the folders and the package's own members the modes the umask leaves unless the
# build sets them: a stricter umask must not change the package.
run(ignored sh -c "umask 077 && exec \"$0\" -G DEB --config \"$1/CPackConfig.cmake\" -B \"$2\""
    "${CPACK}" "${BUILD}" "${SCRATCH}/umask-077")
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${deb}" "${SCRATCH}/umask-077/torkvane_0.1.0_${arch}.deb"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  set(failures "${failures}\n  cpack under umask 077 made another package")
endif()

if(failures)
  message(FATAL_ERROR "the package is wrong:${failures}")
endif()

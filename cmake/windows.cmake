# The Windows program, cross-built with mingw-w64 (cmake/mingw-w64-x86_64.cmake): torkvane.exe with its
# resources, the WebView2 loader beside it, and the download zip. Included by the top-level
# CMakeLists.txt after the web document's part; scripts/setup.sh --windows fetches the SDK and
# brotli's source into .tools/.
include(ExternalProject)
enable_language(C)
enable_language(RC)

# Pinned in scripts/setup.sh, which checks what it downloads against pinned checksums.
set(TORKVANE_WEBVIEW2_VERSION 1.0.2903.40)
set(TORKVANE_BROTLI_VERSION 1.0.9)
set(TORKVANE_WEBVIEW2_DIR "${CMAKE_SOURCE_DIR}/.tools/webview2-${TORKVANE_WEBVIEW2_VERSION}" CACHE PATH
    "The unpacked NuGet package Microsoft.Web.WebView2 ${TORKVANE_WEBVIEW2_VERSION}")
set(TORKVANE_BROTLI_DIR "${CMAKE_SOURCE_DIR}/.tools/brotli-${TORKVANE_BROTLI_VERSION}" CACHE PATH
    "Debian's source of brotli ${TORKVANE_BROTLI_VERSION}")
foreach(needed "${TORKVANE_WEBVIEW2_DIR}/build/native/include/WebView2.h"
               "${TORKVANE_WEBVIEW2_DIR}/build/native/x64/WebView2Loader.dll"
               "${TORKVANE_BROTLI_DIR}/c/include/brotli/decode.h")
  if(NOT EXISTS "${needed}")
    message(FATAL_ERROR "${needed} is missing: run scripts/setup.sh --windows")
  endif()
endforeach()
set(webview2_loader "${TORKVANE_WEBVIEW2_DIR}/build/native/x64/WebView2Loader.dll")

# Where mingw's specs would link a default manifest (none on Debian), the exe would carry two.
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=default-manifest.o
                OUTPUT_VARIABLE default_manifest OUTPUT_STRIP_TRAILING_WHITESPACE)
if(IS_ABSOLUTE "${default_manifest}" AND EXISTS "${default_manifest}")
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} links ${default_manifest} into every program; "
                      "torkvane.exe must carry only its own manifest")
endif()

# --- The build machine's tools and the generated sources ---------------------------------------

# A new file in tests/win (store_answer.cpp, CMakeLists.txt) configures this build again.
file(GLOB tests_win_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/win/*")
set(with_store_answer OFF)
if(TORKVANE_TESTS AND EXISTS "${CMAKE_SOURCE_DIR}/tests/win/store_answer.cpp")
  set(with_store_answer ON)
endif()

set(host_dir "${CMAKE_BINARY_DIR}/host")
set(TORKVANE_STORE_ANSWER "${host_dir}/store_answer")
if(UI_DOCUMENTS_DEPENDS MATCHES "ui-build.stamp$")
  add_custom_target(ui_document DEPENDS ${UI_DOCUMENTS_DEPENDS})
  set(ui_stamp "${UI_DOCUMENTS_DEPENDS}")
else()
  add_custom_target(ui_document)
  set(ui_stamp "")
endif()
ExternalProject_Add(host_tools
  SOURCE_DIR "${CMAKE_SOURCE_DIR}/cmake/host-tools"
  BINARY_DIR "${host_dir}"
  # The build machine's compiler: no toolchain file, whatever the environment says.
  CMAKE_COMMAND "${CMAKE_COMMAND}" -E env --unset=CMAKE_TOOLCHAIN_FILE --unset=CC --unset=CXX "${CMAKE_COMMAND}"
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
             "-DTORKVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
             "-DUI_DOCUMENTS_DIR=${UI_DOCUMENTS_DIR}"
             "-DUI_DOCUMENTS_STAMP=${ui_stamp}"
             "-DGENERATED_DIR=${GENERATED_DIR}"
             "-DTORKVANE_STORE_ANSWER=${with_store_answer}"
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON # its own build knows what is out of date
  BUILD_BYPRODUCTS "${GENERATED_DIR}/ui_documents.cpp" "${GENERATED_DIR}/default_icon.cpp"
                   $<$<BOOL:${with_store_answer}>:${TORKVANE_STORE_ANSWER}>
  DEPENDS ui_document
  USES_TERMINAL_BUILD ON)

# --- Brotli's decoder, for Windows ------------------------------------------------------------

file(GLOB brotli_sources "${TORKVANE_BROTLI_DIR}/c/common/*.c" "${TORKVANE_BROTLI_DIR}/c/dec/*.c")
add_library(brotlidec STATIC ${brotli_sources})
target_include_directories(brotlidec SYSTEM PUBLIC "${TORKVANE_BROTLI_DIR}/c/include")
target_compile_options(brotlidec PRIVATE -w) # not our code: its warnings are upstream's

# --- torkvane.exe ------------------------------------------------------------------------------

# mingw ships the header as eventtoken.h; WebView2.h includes it as EventToken.h.
set(shim_dir "${CMAKE_BINARY_DIR}/include-shim")
file(WRITE "${shim_dir}/EventToken.h.new" "#pragma once\n#include <eventtoken.h>\n")
file(COPY_FILE "${shim_dir}/EventToken.h.new" "${shim_dir}/EventToken.h" ONLY_IF_DIFFERENT)

# The IIDs of WebView2's interfaces for __uuidof, which mingw cannot take from the SDK's header.
set(webview2_header "${TORKVANE_WEBVIEW2_DIR}/build/native/include/WebView2.h")
add_custom_command(
  OUTPUT "${GENERATED_DIR}/webview2_uuids.hpp"
  COMMAND "${CMAKE_COMMAND}" "-DHEADER=${webview2_header}" "-DOUTPUT=${GENERATED_DIR}/webview2_uuids.hpp"
          -P "${CMAKE_SOURCE_DIR}/cmake/webview2_uuids.cmake"
  DEPENDS "${webview2_header}" "${CMAKE_SOURCE_DIR}/cmake/webview2_uuids.cmake"
  COMMENT "Collecting the interface IDs of WebView2.h"
  VERBATIM)

set(TORKVANE_ICON_FILE "${CMAKE_SOURCE_DIR}/icons/icon.ico")
set(TORKVANE_MANIFEST_FILE "${CMAKE_SOURCE_DIR}/packaging/windows/torkvane.manifest")
configure_file(packaging/windows/torkvane.rc.in "${GENERATED_DIR}/torkvane.rc" @ONLY)
set_source_files_properties("${GENERATED_DIR}/torkvane.rc" PROPERTIES
                            OBJECT_DEPENDS "${TORKVANE_ICON_FILE};${TORKVANE_MANIFEST_FILE}")

file(GLOB lib_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/lib/*.cpp")
file(GLOB store_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/store/*.cpp")
file(GLOB win_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/platform/win/*.cpp")
add_executable(torkvane WIN32
  src/main.cpp ${lib_sources} ${store_sources} ${win_sources}
  src/platform/lifecycle.cpp src/platform/navigation.cpp
  "${GENERATED_DIR}/ui_documents.cpp" "${GENERATED_DIR}/default_icon.cpp" "${GENERATED_DIR}/webview2_uuids.hpp"
  "${GENERATED_DIR}/torkvane.rc")
add_dependencies(torkvane host_tools)
target_include_directories(torkvane PRIVATE src "${GENERATED_DIR}")
target_include_directories(torkvane SYSTEM PRIVATE "${shim_dir}" "${TORKVANE_WEBVIEW2_DIR}/build/native/include")
target_compile_definitions(torkvane PRIVATE
  UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 TORKVANE_VERSION="${PROJECT_VERSION}")
# The C++ and GCC runtimes linked in: the exe imports only Windows' own libraries. WebView2Loader.dll
# is loaded at run time by its full path beside the exe, never through the search order.
target_link_options(torkvane PRIVATE -static -static-libgcc -static-libstdc++
                    # Users get no symbols: the Debug and RelWithDebInfo builds keep them.
                    $<$<CONFIG:Release,MinSizeRel>:-s>)
target_link_libraries(torkvane PRIVATE brotlidec
                      ole32 oleaut32 shell32 shlwapi comctl32 user32 gdi32 uuid)
add_custom_command(TARGET torkvane POST_BUILD
  COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${webview2_loader}" "$<TARGET_FILE_DIR:torkvane>/"
  COMMENT "Copying WebView2Loader.dll beside torkvane.exe"
  VERBATIM)

# --- The download ------------------------------------------------------------------------------

set(TORKVANE_WINDOWS_ZIP "${CMAKE_BINARY_DIR}/torkvane-${PROJECT_VERSION}-windows-x64.zip")
set(zip_dir "${CMAKE_BINARY_DIR}/zip")
add_custom_command(
  OUTPUT "${TORKVANE_WINDOWS_ZIP}"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${zip_dir}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${zip_dir}"
  COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:torkvane>" "${webview2_loader}" "${CMAKE_SOURCE_DIR}/LICENSE"
          "${zip_dir}/"
  COMMAND "${CMAKE_COMMAND}" -E copy "${TORKVANE_WEBVIEW2_DIR}/LICENSE.txt" "${zip_dir}/WebView2Loader-LICENSE.txt"
  COMMAND "${CMAKE_COMMAND}" -E chdir "${zip_dir}" "${CMAKE_COMMAND}" -E tar cf "${TORKVANE_WINDOWS_ZIP}.part"
          --format=zip torkvane.exe WebView2Loader.dll LICENSE WebView2Loader-LICENSE.txt
  COMMAND "${CMAKE_COMMAND}" -E rename "${TORKVANE_WINDOWS_ZIP}.part" "${TORKVANE_WINDOWS_ZIP}"
  DEPENDS torkvane "${webview2_loader}" "${CMAKE_SOURCE_DIR}/LICENSE" "${TORKVANE_WEBVIEW2_DIR}/LICENSE.txt"
  COMMENT "Packing ${TORKVANE_WINDOWS_ZIP}"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS "${TORKVANE_WINDOWS_ZIP}")

# --- Tests -------------------------------------------------------------------------------------

if(TORKVANE_TESTS)
  enable_testing()
  # Debian's python3-pefile belongs to the system's Python, which comes first here.
  find_program(TORKVANE_PYTHON python3 HINTS /usr/bin REQUIRED)
  add_test(NAME program_file
           COMMAND "${TORKVANE_PYTHON}" "${CMAKE_SOURCE_DIR}/tests/win/check_program_file.py"
                   --exe "$<TARGET_FILE:torkvane>" --zip "${TORKVANE_WINDOWS_ZIP}"
                   --source "${CMAKE_SOURCE_DIR}" --webview2 "${TORKVANE_WEBVIEW2_DIR}")
  if(EXISTS "${CMAKE_SOURCE_DIR}/tests/win/CMakeLists.txt")
    add_subdirectory(tests/win)
  endif()
endif()

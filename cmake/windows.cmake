# The Windows program, cross-built with mingw-w64 (cmake/mingw-w64-x86_64.cmake): torkvane.exe with its
# resources, the WebView2 loader beside it, and the downloads: the per-user installer package (.msi)
# and the zip, both signed when a certificate is given. Included by the top-level
# CMakeLists.txt after the web document's part; scripts/setup.sh --windows fetches the SDK and
# brotli's source into .tools/.
include(ExternalProject)
enable_language(C)
enable_language(RC)

# GNU ld stamps a PE file with SOURCE_DATE_EPOCH when it is set (and with the clock otherwise): every
# link gets the build's, so the exe's time stamp and the checksum over it are the same in every build.
foreach(lang C CXX)
  set(CMAKE_${lang}_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${TORKVANE_SOURCE_DATE_EPOCH}")
endforeach()
# Rewritten only when the time changes: the downloads depend on it, so a new commit makes them anew.
set(source_date_file "${CMAKE_BINARY_DIR}/source-date-epoch.txt")
file(CONFIGURE OUTPUT "${source_date_file}" CONTENT "@TORKVANE_SOURCE_DATE_EPOCH@\n" @ONLY)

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
  DEPENDS "${webview2_header}" "${TORKVANE_WEBVIEW2_DIR}/build/native/include/WebView2EnvironmentOptions.h"
          "${CMAKE_SOURCE_DIR}/cmake/webview2_uuids.cmake"
  COMMENT "Collecting the interface IDs of WebView2.h"
  VERBATIM)

# The names of the version record and of the installer package, said once.
set(TORKVANE_PRODUCT_NAME "Torkvane")
set(TORKVANE_PUBLISHER "torkvane")
# The application identifier, which the program also gives itself as its AppUserModelID.
set(TORKVANE_APP_ID "com.torkvane.app")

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
# The link map names every archive member and object the link pulled in: the native notices are
# checked against it after every link (below).
set(TORKVANE_LINK_MAP "${CMAKE_BINARY_DIR}/torkvane.map")
target_link_options(torkvane PRIVATE -static -static-libgcc -static-libstdc++ "LINKER:-Map=${TORKVANE_LINK_MAP}"
                    # Users get no symbols: the Debug and RelWithDebInfo builds keep them.
                    $<$<CONFIG:Release,MinSizeRel>:-s>)
target_link_libraries(torkvane PRIVATE brotlidec
                      ole32 oleaut32 shell32 shlwapi comctl32 user32 gdi32 uuid)
add_custom_command(TARGET torkvane POST_BUILD
  COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${webview2_loader}" "$<TARGET_FILE_DIR:torkvane>/"
  COMMENT "Copying WebView2Loader.dll beside torkvane.exe"
  VERBATIM)

# --- The notices of the code of others ----------------------------------------------------------

# The native parts, checked against the link map: the build stops when the link pulled in an archive
# that packaging/third-party/native.json does not cover, so that the notices cannot go stale.
set(native_notices "${CMAKE_SOURCE_DIR}/packaging/third-party/native.json")
file(GLOB native_licence_texts CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/packaging/third-party/licenses/*")
set(TORKVANE_NATIVE_RESOLVED "${CMAKE_BINARY_DIR}/third-party/native.json")
add_custom_command(
  OUTPUT "${TORKVANE_NATIVE_RESOLVED}"
  COMMAND "${TORKVANE_PYTHON}" -B "${TORKVANE_THIRD_PARTY_TOOLS}/link_map.py" --map "${TORKVANE_LINK_MAP}"
          --native "${native_notices}" --build "${CMAKE_BINARY_DIR}" --out "${TORKVANE_NATIVE_RESOLVED}"
  DEPENDS torkvane "${native_notices}" ${native_licence_texts} "${TORKVANE_THIRD_PARTY_TOOLS}/link_map.py"
  COMMENT "Checking the native notices against the link map of torkvane.exe"
  VERBATIM)
# THIRD-PARTY-NOTICES.txt of the zip and the installer: the native parts, then the web document's packages.
set(TORKVANE_WINDOWS_NOTICES "${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt")
add_custom_command(
  OUTPUT "${TORKVANE_WINDOWS_NOTICES}"
  COMMAND "${TORKVANE_PYTHON}" -B "${TORKVANE_THIRD_PARTY_TOOLS}/notices.py" windows --web "${TORKVANE_WEB_NOTICES}"
          --native "${TORKVANE_NATIVE_RESOLVED}" --version "${PROJECT_VERSION}" --out "${TORKVANE_WINDOWS_NOTICES}"
  DEPENDS "${TORKVANE_NATIVE_RESOLVED}" ${UI_DOCUMENTS_DEPENDS} ${TORKVANE_THIRD_PARTY_TOOLS_FILES}
  COMMENT "Writing THIRD-PARTY-NOTICES.txt"
  VERBATIM)
add_custom_target(windows_notices ALL DEPENDS "${TORKVANE_WINDOWS_NOTICES}")
add_dependencies(windows_notices ui_document)

# --- Signing ----------------------------------------------------------------------------------

# Authenticode signing of the exe and of the package, with a PKCS#12 certificate whose password is in a
# file (never on a command line). scripts/build-windows.sh sets these from its options.
set(TORKVANE_SIGN_PKCS12 "" CACHE FILEPATH "Code-signing certificate with its key (.p12/.pfx); empty: unsigned")
set(TORKVANE_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File that holds the certificate's password")
set(TORKVANE_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 timestamp server for the signatures; empty: none")
# Checking a signed release (scripts/release.sh --verify): its signed exe, which must be this build's
# exe plus a signature, goes into the zip and the package in place of a signature of our own.
set(TORKVANE_PRESIGNED_EXE "" CACHE FILEPATH "A release's signed torkvane.exe to build the downloads around")
set(shipped_exe "$<TARGET_FILE:torkvane>")
# Rewritten only when the settings change: the downloads depend on it, so that turning signing on or
# off makes them anew.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/signing.txt"
     CONTENT "@TORKVANE_SIGN_PKCS12@\n@TORKVANE_SIGN_TIMESTAMP_URL@\n@TORKVANE_PRESIGNED_EXE@\n" @ONLY)
set(shipped_exe_depends torkvane "${CMAKE_BINARY_DIR}/signing.txt")
if(TORKVANE_SIGN_PKCS12)
  if(NOT TORKVANE_SIGN_PASSWORD_FILE)
    message(FATAL_ERROR "TORKVANE_SIGN_PKCS12 needs TORKVANE_SIGN_PASSWORD_FILE, the file with its password")
  endif()
  find_program(OSSLSIGNCODE osslsigncode REQUIRED)
  set(sign_command "${CMAKE_COMMAND}" "-DOSSLSIGNCODE=${OSSLSIGNCODE}" "-DPKCS12=${TORKVANE_SIGN_PKCS12}"
      "-DPASSWORD_FILE=${TORKVANE_SIGN_PASSWORD_FILE}" "-DTIMESTAMP_URL=${TORKVANE_SIGN_TIMESTAMP_URL}"
      "-DNAME=${TORKVANE_PRODUCT_NAME}")
  # A signed copy, so that a failed signature never leaves an unsigned exe that looks up to date.
  set(shipped_exe "${CMAKE_BINARY_DIR}/signed/torkvane.exe")
  add_custom_command(
    OUTPUT "${shipped_exe}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/signed"
    COMMAND ${sign_command} "-DINPUT=$<TARGET_FILE:torkvane>" "-DOUTPUT=${shipped_exe}"
            -P "${CMAKE_SOURCE_DIR}/cmake/windows_sign.cmake"
    DEPENDS torkvane "${CMAKE_SOURCE_DIR}/cmake/windows_sign.cmake" "${TORKVANE_SIGN_PKCS12}"
            "${CMAKE_BINARY_DIR}/signing.txt"
    COMMENT "Signing torkvane.exe"
    VERBATIM)
  # One target owns the signing: the zip's and the package's rules would otherwise both run it.
  add_custom_target(windows_signed_exe DEPENDS "${shipped_exe}")
  set(shipped_exe_depends "${shipped_exe}" "${CMAKE_BINARY_DIR}/signing.txt")
  message(STATUS "The exe and the package are signed with ${TORKVANE_SIGN_PKCS12}")
elseif(TORKVANE_PRESIGNED_EXE)
  find_program(OSSLSIGNCODE osslsigncode REQUIRED)
  set(shipped_exe "${CMAKE_BINARY_DIR}/signed/torkvane.exe")
  add_custom_command(
    OUTPUT "${shipped_exe}"
    COMMAND "${CMAKE_COMMAND}" "-DOSSLSIGNCODE=${OSSLSIGNCODE}" "-DSIGNED=${TORKVANE_PRESIGNED_EXE}"
            "-DUNSIGNED=$<TARGET_FILE:torkvane>" "-DOUTPUT=${shipped_exe}"
            -P "${CMAKE_SOURCE_DIR}/cmake/windows_presigned.cmake"
    DEPENDS torkvane "${TORKVANE_PRESIGNED_EXE}" "${CMAKE_SOURCE_DIR}/cmake/windows_presigned.cmake"
            "${CMAKE_BINARY_DIR}/signing.txt"
    COMMENT "Checking that ${TORKVANE_PRESIGNED_EXE} is torkvane.exe with a signature"
    VERBATIM)
  add_custom_target(windows_signed_exe DEPENDS "${shipped_exe}")
  set(shipped_exe_depends "${shipped_exe}" "${CMAKE_BINARY_DIR}/signing.txt")
  message(STATUS "The downloads carry the signed exe ${TORKVANE_PRESIGNED_EXE}; the package is unsigned")
else()
  message(STATUS "No code-signing certificate (TORKVANE_SIGN_PKCS12): the exe and the package are unsigned")
endif()

# --- The downloads -----------------------------------------------------------------------------

set(TORKVANE_WINDOWS_ZIP "${CMAKE_BINARY_DIR}/torkvane-${PROJECT_VERSION}-windows-x64.zip")
find_program(ZIP_EXECUTABLE zip)
if(NOT ZIP_EXECUTABLE)
  message(FATAL_ERROR "The Windows zip needs Info-ZIP's zip (Debian package zip): run scripts/setup.sh --windows")
endif()
add_custom_command(
  OUTPUT "${TORKVANE_WINDOWS_ZIP}"
  COMMAND "${CMAKE_COMMAND}" "-DZIP=${ZIP_EXECUTABLE}" "-DOUTPUT=${TORKVANE_WINDOWS_ZIP}"
          "-DWORK_DIR=${CMAKE_BINARY_DIR}/zip" "-DSOURCE_DATE_EPOCH=${TORKVANE_SOURCE_DATE_EPOCH}"
          "-DFILES=${shipped_exe}=torkvane.exe;${webview2_loader}=WebView2Loader.dll;${CMAKE_SOURCE_DIR}/LICENSE=LICENSE;${TORKVANE_WINDOWS_NOTICES}=THIRD-PARTY-NOTICES.txt;${TORKVANE_WEBVIEW2_DIR}/LICENSE.txt=WebView2Loader-LICENSE.txt"
          -P "${CMAKE_SOURCE_DIR}/cmake/windows_zip.cmake"
  DEPENDS ${shipped_exe_depends} "${webview2_loader}" "${CMAKE_SOURCE_DIR}/LICENSE" "${TORKVANE_WINDOWS_NOTICES}"
          "${TORKVANE_WEBVIEW2_DIR}/LICENSE.txt" "${CMAKE_SOURCE_DIR}/cmake/windows_zip.cmake" "${source_date_file}"
  COMMENT "Packing ${TORKVANE_WINDOWS_ZIP}"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS "${TORKVANE_WINDOWS_ZIP}")
add_dependencies(windows_zip windows_notices)
if(TARGET windows_signed_exe)
  add_dependencies(windows_zip windows_signed_exe)
endif()

# The installer package: wixl and msibuild of Debian's msitools (scripts/setup.sh --windows).
find_program(WIXL wixl)
find_program(MSIINFO msiinfo)
find_program(MSIBUILD msibuild)
if(NOT WIXL OR NOT MSIINFO OR NOT MSIBUILD)
  message(FATAL_ERROR "The Windows installer package needs wixl, msiinfo and msibuild (Debian packages wixl "
                      "and msitools): run scripts/setup.sh --windows")
endif()
set(TORKVANE_WINDOWS_MSI "${CMAKE_BINARY_DIR}/torkvane-${PROJECT_VERSION}-windows-x64.msi")
# Everything the package is made of, for the tests, which build packages of other versions alike.
set(TORKVANE_MSI_ARGS
    "-DWIXL=${WIXL}" "-DMSIINFO=${MSIINFO}" "-DMSIBUILD=${MSIBUILD}"
    "-DWXS=${CMAKE_SOURCE_DIR}/packaging/windows/torkvane.wxs"
    "-DPRODUCT_NAME=${TORKVANE_PRODUCT_NAME}" "-DMANUFACTURER=${TORKVANE_PUBLISHER}"
    "-DDESCRIPTION=${PROJECT_DESCRIPTION}" "-DAPP_ID=${TORKVANE_APP_ID}"
    "-DLOADER=${webview2_loader}" "-DLICENSE=${CMAKE_SOURCE_DIR}/LICENSE" "-DNOTICES=${TORKVANE_WINDOWS_NOTICES}"
    "-DLOADER_LICENSE=${TORKVANE_WEBVIEW2_DIR}/LICENSE.txt" "-DICON=${TORKVANE_ICON_FILE}"
    "-DPYTHON=${TORKVANE_PYTHON}" "-DSOURCE_DATE_EPOCH=${TORKVANE_SOURCE_DATE_EPOCH}")
set(msi_unsigned "${CMAKE_BINARY_DIR}/msi/torkvane.msi")
set(msi_steps
    COMMAND "${CMAKE_COMMAND}" ${TORKVANE_MSI_ARGS} "-DVERSION=${PROJECT_VERSION}" "-DEXE=${shipped_exe}"
            "-DWORK_DIR=${CMAKE_BINARY_DIR}/msi/work" "-DOUTPUT=${msi_unsigned}"
            -P "${CMAKE_SOURCE_DIR}/cmake/windows_msi.cmake")
if(TORKVANE_SIGN_PKCS12)
  list(APPEND msi_steps COMMAND ${sign_command} "-DINPUT=${msi_unsigned}" "-DOUTPUT=${TORKVANE_WINDOWS_MSI}"
       -P "${CMAKE_SOURCE_DIR}/cmake/windows_sign.cmake")
else()
  list(APPEND msi_steps COMMAND "${CMAKE_COMMAND}" -E rename "${msi_unsigned}" "${TORKVANE_WINDOWS_MSI}")
endif()
add_custom_command(
  OUTPUT "${TORKVANE_WINDOWS_MSI}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/msi"
  ${msi_steps}
  DEPENDS ${shipped_exe_depends} "${webview2_loader}" "${CMAKE_SOURCE_DIR}/LICENSE" "${TORKVANE_WINDOWS_NOTICES}"
          "${TORKVANE_WEBVIEW2_DIR}/LICENSE.txt" "${TORKVANE_ICON_FILE}"
          "${CMAKE_SOURCE_DIR}/packaging/windows/torkvane.wxs" "${CMAKE_SOURCE_DIR}/cmake/windows_msi.cmake"
          "${CMAKE_SOURCE_DIR}/cmake/windows_sign.cmake" "${CMAKE_SOURCE_DIR}/cmake/msi_summary.py"
          "${source_date_file}"
  COMMENT "Building the installer package ${TORKVANE_WINDOWS_MSI}"
  VERBATIM)
add_custom_target(windows_msi ALL DEPENDS "${TORKVANE_WINDOWS_MSI}")
add_dependencies(windows_msi windows_notices)
if(TARGET windows_signed_exe)
  add_dependencies(windows_msi windows_signed_exe)
endif()

# --- Tests -------------------------------------------------------------------------------------

if(TORKVANE_TESTS)
  enable_testing()
  add_test(NAME program_file
           COMMAND "${TORKVANE_PYTHON}" "${CMAKE_SOURCE_DIR}/tests/win/check_program_file.py"
                   --exe "${shipped_exe}" --zip "${TORKVANE_WINDOWS_ZIP}"
                   --source "${CMAKE_SOURCE_DIR}" --webview2 "${TORKVANE_WEBVIEW2_DIR}"
                   --notices "${TORKVANE_WINDOWS_NOTICES}")
  if(EXISTS "${CMAKE_SOURCE_DIR}/tests/win/CMakeLists.txt")
    add_subdirectory(tests/win)
  endif()

  # The installer package: read back with msitools, signed with a throwaway certificate, and
  # installed, upgraded and removed under wine in a prefix of its own (on the wine session's display).
  find_program(OSSLSIGNCODE osslsigncode REQUIRED)
  find_program(OPENSSL openssl REQUIRED)
  set(package_json "")
  foreach(pair "msi;${TORKVANE_WINDOWS_MSI}" "exe;${shipped_exe}" "loader;${webview2_loader}"
               "license;${CMAKE_SOURCE_DIR}/LICENSE" "loader_license;${TORKVANE_WEBVIEW2_DIR}/LICENSE.txt"
               "notices;${TORKVANE_WINDOWS_NOTICES}" "link_map;${TORKVANE_LINK_MAP}"
               "native_notices;${native_notices}" "build;${CMAKE_BINARY_DIR}"
               "icon;${TORKVANE_ICON_FILE}" "source;${CMAKE_SOURCE_DIR}" "cmake;${CMAKE_COMMAND}"
               "msi_script;${CMAKE_SOURCE_DIR}/cmake/windows_msi.cmake"
               "sign_script;${CMAKE_SOURCE_DIR}/cmake/windows_sign.cmake"
               "osslsigncode;${OSSLSIGNCODE}" "openssl;${OPENSSL}" "work;${CMAKE_BINARY_DIR}/package-tests")
    list(GET pair 0 key)
    list(GET pair 1 value)
    string(APPEND package_json "  \"${key}\": \"${value}\",\n")
  endforeach()
  list(JOIN TORKVANE_MSI_ARGS "\", \"" msi_args)
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/package.json"
       CONTENT "{\n${package_json}  \"msi_args\": [\"${msi_args}\"]\n}\n")
  set(package_env "TORKVANE_PACKAGE_CONFIG=${CMAKE_BINARY_DIR}/package.json;PYTHONDONTWRITEBYTECODE=1")
  foreach(suite package signing notices)
    add_test(NAME windows_${suite}
             COMMAND "${TORKVANE_PYTHON}" -m unittest -v test_${suite}
             WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/tests/win")
    set_tests_properties(windows_${suite} PROPERTIES TIMEOUT 120 ENVIRONMENT "${package_env}")
  endforeach()
  if(TARGET win_probe)
    add_test(NAME wine_installer
             COMMAND "${TORKVANE_PYTHON}" -m unittest -v test_installer
             WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/tests/win")
    set_tests_properties(wine_installer PROPERTIES
      FIXTURES_REQUIRED wine_session RUN_SERIAL ON TIMEOUT 600
      ENVIRONMENT "${package_env};TORKVANE_WINE_SESSION=${CMAKE_BINARY_DIR}/tests/win/wine-session")
  endif()
endif()

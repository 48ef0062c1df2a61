# Writes a header that gives every interface of WebView2.h its IID for __uuidof.
# The SDK's header names each IID only in MIDL_INTERFACE("..."), which mingw
# expands to a plain struct, and ships no definitions of its IID_ constants.
# It also names the runtime version the SDK is made for, which the SDK's own
# options class (WebView2EnvironmentOptions.h, WRL only) gives the loader.
#   cmake -DHEADER=<WebView2.h> -DOUTPUT=<webview2_uuids.hpp> -P webview2_uuids.cmake
file(READ "${HEADER}" text)
string(REGEX MATCHALL "MIDL_INTERFACE\\(\"[0-9a-fA-F-]+\"\\)[ \t\r\n]+[A-Za-z0-9_]+" found "${text}")
set(out "// Generated from ${HEADER} by cmake/webview2_uuids.cmake.\n#pragma once\n\n#include \"WebView2.h\"\n\n")
foreach(entry IN LISTS found)
  string(REGEX REPLACE "MIDL_INTERFACE\\(\"([0-9a-fA-F-]+)\"\\)[ \t\r\n]+([A-Za-z0-9_]+)" "\\1;\\2" parts "${entry}")
  list(GET parts 0 uuid)
  list(GET parts 1 name)
  string(REPLACE "-" "" hex "${uuid}")
  string(SUBSTRING "${hex}" 0 8 l)
  string(SUBSTRING "${hex}" 8 4 w1)
  string(SUBSTRING "${hex}" 12 4 w2)
  set(bytes "")
  foreach(at 16 18 20 22 24 26 28 30)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    string(APPEND bytes ", 0x${byte}")
  endforeach()
  string(APPEND out "__CRT_UUID_DECL(${name}, 0x${l}, 0x${w1}, 0x${w2}${bytes})\n")
endforeach()
get_filename_component(include_dir "${HEADER}" DIRECTORY)
file(READ "${include_dir}/WebView2EnvironmentOptions.h" options_text)
if(NOT options_text MATCHES "#define CORE_WEBVIEW_TARGET_PRODUCT_VERSION (L\"[0-9.]+\")")
  message(FATAL_ERROR "WebView2EnvironmentOptions.h names no CORE_WEBVIEW_TARGET_PRODUCT_VERSION")
endif()
string(APPEND out "\n#define TORKVANE_WEBVIEW2_TARGET_VERSION ${CMAKE_MATCH_1}\n")
file(WRITE "${OUTPUT}.part" "${out}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")

# Signs a Windows file (the exe or the package) with Authenticode, SHA-256, through osslsigncode:
#   cmake -DOSSLSIGNCODE=… -DINPUT=… -DOUTPUT=… -DPKCS12=<.p12/.pfx> -DPASSWORD_FILE=<file>
#         [-DTIMESTAMP_URL=<RFC 3161 server>] -DNAME=<description> -P windows_sign.cmake
# The certificate's password is read from PASSWORD_FILE by osslsigncode itself, so it never appears
# on a command line, where other users of the machine could read it. OUTPUT appears only once signed.
cmake_minimum_required(VERSION 3.25)
foreach(name OSSLSIGNCODE INPUT OUTPUT PKCS12 PASSWORD_FILE NAME)
  if(NOT DEFINED ${name} OR "${${name}}" STREQUAL "")
    message(FATAL_ERROR "windows_sign.cmake: ${name} is not set")
  endif()
endforeach()
foreach(file "${INPUT}" "${PKCS12}" "${PASSWORD_FILE}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "Signing: ${file} does not exist")
  endif()
endforeach()

set(timestamp "")
if(TIMESTAMP_URL)
  set(timestamp -ts "${TIMESTAMP_URL}")
endif()
set(part "${OUTPUT}.part")
file(REMOVE "${part}")
execute_process(
  COMMAND "${OSSLSIGNCODE}" sign -pkcs12 "${PKCS12}" -readpass "${PASSWORD_FILE}" -h sha256 -n "${NAME}"
          ${timestamp} -in "${INPUT}" -out "${part}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  file(REMOVE "${part}")
  message(FATAL_ERROR "Signing ${INPUT} with ${PKCS12} failed (${status}):\n${out}${err}")
endif()
file(RENAME "${part}" "${OUTPUT}")

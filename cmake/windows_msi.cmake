# Builds the Windows Installer package from packaging/windows/torkvane.wxs (cmake -P, from the Windows
# build and from the tests, which build packages of other versions with it):
#   cmake -DWIXL=… -DMSIINFO=… -DMSIBUILD=… -DWXS=… -DOUTPUT=<.msi> -DWORK_DIR=<folder>
#         -DVERSION=… -DPRODUCT_NAME=… -DMANUFACTURER=… -DDESCRIPTION=… -DAPP_ID=…
#         -DEXE=… -DLOADER=… -DLICENSE=… -DNOTICES=… -DLOADER_LICENSE=… -DICON=… -DPYTHON=… -DSOURCE_DATE_EPOCH=…
#         -P windows_msi.cmake
# wixl writes the package; msibuild then adds what wixl 0.101 cannot express. The package appears
# under OUTPUT only when every step has succeeded.
#
# The same inputs give the same bytes. wixl makes up a package code and takes the clock for the
# summary's times at every build, and takes each file's time into the cabinet: the files get
# SOURCE_DATE_EPOCH, and msi_summary.py sets the summary. The product code and the package code are
# derived from the package itself: it is built once with zero codes, and its SHA-256 with the version
# names both. So another package (another version, another exe) gets other codes, as Windows Installer
# requires, and a rebuild of the same one gets the same.
cmake_minimum_required(VERSION 3.25)
foreach(name WIXL MSIINFO MSIBUILD WXS OUTPUT WORK_DIR VERSION PRODUCT_NAME MANUFACTURER DESCRIPTION APP_ID
             EXE LOADER LICENSE NOTICES LOADER_LICENSE ICON PYTHON SOURCE_DATE_EPOCH)
  if(NOT DEFINED ${name} OR "${${name}}" STREQUAL "")
    message(FATAL_ERROR "windows_msi.cmake: ${name} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${status}):\n${out}${err}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/files")
set(package "${WORK_DIR}/package.msi")

# wixl takes sources by relative name only (it refuses absolute paths): the files are put into one
# folder under the names that the WiX source gives them, and wixl runs there.
foreach(pair "EXE;torkvane.exe" "LOADER;WebView2Loader.dll" "LICENSE;LICENSE" "NOTICES;THIRD-PARTY-NOTICES.txt"
             "LOADER_LICENSE;WebView2Loader-LICENSE.txt" "ICON;torkvane.ico")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(COPY_FILE "${${from}}" "${WORK_DIR}/files/${to}")
  list(APPEND staged "${WORK_DIR}/files/${to}")
endforeach()
# The cabinet keeps each file's time and attributes: the same in every build, whatever the umask.
file(CHMOD ${staged} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
run(touch -d "@${SOURCE_DATE_EPOCH}" ${staged})

# Writes the package with the given codes into ${package}.
function(build_package product_code package_code)
  file(REMOVE "${package}")
  run("${CMAKE_COMMAND}" -E chdir "${WORK_DIR}/files" "${CMAKE_COMMAND}" -E env TZ=UTC0 LC_ALL=C
      "${WIXL}" --arch x64 -o "${package}" -D "Version=${VERSION}" -D "ProductName=${PRODUCT_NAME}"
      -D "Manufacturer=${MANUFACTURER}" -D "Description=${DESCRIPTION}" -D "ProductCode=${product_code}" "${WXS}")
  # Same-version upgrades: wixl ignores MajorUpgrade's AllowSameVersionUpgrades, so a rebuilt package of
  # the same version would install beside the old one as a second entry. The upgrade row's maximum
  # becomes inclusive (msidbUpgradeAttributesVersionMaxInclusive, 512). Attributes is a key column,
  # which msibuild cannot update: the table is exported, edited and imported whole.
  execute_process(COMMAND "${MSIINFO}" export "${package}" Upgrade OUTPUT_VARIABLE upgrade RESULT_VARIABLE status)
  string(REPLACE "\r" "" upgrade "${upgrade}")
  string(REGEX MATCH "\n([^\n]*\tWIX_UPGRADE_DETECTED)\n" found "${upgrade}")
  if(NOT status EQUAL 0 OR NOT found)
    message(FATAL_ERROR "wixl wrote no upgrade row:\n${upgrade}")
  endif()
  set(row "${CMAKE_MATCH_1}")
  # UpgradeCode, VersionMin, VersionMax, Language, Attributes, Remove, ActionProperty
  string(REPLACE "\t" ";" fields "${row}")
  list(GET fields 4 attributes)
  math(EXPR attributes "${attributes} | 512")
  list(REMOVE_AT fields 4)
  list(INSERT fields 4 "${attributes}")
  string(REPLACE ";" "\t" patched "${fields}")
  string(REPLACE "\n${row}\n" "\n${patched}\n" upgrade "${upgrade}")
  file(WRITE "${WORK_DIR}/Upgrade.idt" "${upgrade}")

  # The Start menu shortcut carries the AppUserModelID that the running program gives itself, so that
  # a pinned taskbar button and the program's window are one. wixl has no ShortcutProperty.
  file(WRITE "${WORK_DIR}/MsiShortcutProperty.idt"
       "MsiShortcutProperty\tShortcut_\tPropertyKey\tPropVariantValue\tSequence\n"
       "s72\ts72\ts255\ts255\tI2\n"
       "MsiShortcutProperty\tMsiShortcutProperty\n"
       "AppUserModelID\tStartMenu\tSystem.AppUserModel.ID\t${APP_ID}\t\n")

  run("${MSIBUILD}" "${package}" -i "${WORK_DIR}/Upgrade.idt" -i "${WORK_DIR}/MsiShortcutProperty.idt")

  run("${PYTHON}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/msi_summary.py" "${package}" "${package_code}"
      "${SOURCE_DATE_EPOCH}")
endfunction()

# A code from the package's digest: the form of a name-based UUID (version 5, RFC 4122 variant).
function(derive_code digest label out)
  string(SHA256 hash "${label}:${VERSION}:${digest}")
  string(TOUPPER "${hash}" hash)
  string(SUBSTRING "${hash}" 0 8 a)
  string(SUBSTRING "${hash}" 8 4 b)
  string(SUBSTRING "${hash}" 13 3 c)
  string(SUBSTRING "${hash}" 16 1 variant)
  string(SUBSTRING "${hash}" 17 3 d)
  string(SUBSTRING "${hash}" 20 12 e)
  math(EXPR variant "(0x${variant} & 3) | 8" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" variant "${variant}")
  string(TOUPPER "${variant}" variant)
  set(${out} "{${a}-${b}-5${c}-${variant}${d}-${e}}" PARENT_SCOPE)
endfunction()

set(zero "{00000000-0000-0000-0000-000000000000}")
build_package("${zero}" "${zero}")
file(SHA256 "${package}" digest)
derive_code("${digest}" ProductCode product_code)
derive_code("${digest}" PackageCode package_code)
build_package("${product_code}" "${package_code}")
file(RENAME "${package}" "${OUTPUT}")

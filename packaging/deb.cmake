# Installs what a desktop package carries beside the program (AppStream data, manual, copyright,
# changelog) and sets up `cpack -G DEB` for a Debian package in the build folder.

find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
set(PACKAGING_OUT "${CMAKE_BINARY_DIR}/packaging")

# Debian wants these gzipped at the strongest level and without a time stamp (reproducible).
set(gzipped)
foreach(pair "torkvane.1;torkvane.1" "changelog;changelog")
  list(GET pair 0 source)
  list(GET pair 1 name)
  add_custom_command(
    OUTPUT "${PACKAGING_OUT}/${name}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${PACKAGING_DIR}/${source}" "${PACKAGING_OUT}/${name}"
    COMMAND "${GZIP_EXECUTABLE}" -9nf "${PACKAGING_OUT}/${name}"
    DEPENDS "${PACKAGING_DIR}/${source}"
    VERBATIM)
  list(APPEND gzipped "${PACKAGING_OUT}/${name}.gz")
endforeach()
# The copyright file in Debian's machine-readable format: ours, then every npm package that the web
# document compiled into the program holds.
add_custom_command(
  OUTPUT "${PACKAGING_OUT}/copyright"
  COMMAND "${TORKVANE_PYTHON}" -B "${TORKVANE_THIRD_PARTY_TOOLS}/notices.py" debian --web "${TORKVANE_WEB_NOTICES}"
          --license "${CMAKE_SOURCE_DIR}/LICENSE" --out "${PACKAGING_OUT}/copyright"
  DEPENDS ${UI_DOCUMENTS_DEPENDS} "${CMAKE_SOURCE_DIR}/LICENSE" ${TORKVANE_THIRD_PARTY_TOOLS_FILES}
  COMMENT "Writing the Debian copyright file"
  VERBATIM)
add_custom_target(packaging_files ALL DEPENDS ${gzipped} "${PACKAGING_OUT}/copyright")
add_dependencies(packaging_files ui_document)

install(FILES "${PACKAGING_DIR}/com.torkvane.app.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${PACKAGING_OUT}/torkvane.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${PACKAGING_OUT}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${PACKAGING_OUT}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torkvane)
set(CPACK_PACKAGE_VENDOR "The Torkvane developers")
set(CPACK_PACKAGE_CONTACT "The Torkvane developers <developers@torkvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compare dynamometer runs before and after tuning")
# Debian shows the description as written: lines kept under 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Torkvane compares dynamometer runs of one vehicle before and after tuning.\n"
       "It loads the stock run and any number of tuned runs from CSV files with\n"
       "English or German column names, draws the power and torque of every run\n"
       "over engine speed in one chart, and exports that chart as an A4 landscape\n"
       "PDF.")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CPACK_STRIP_FILES ON)
# The same package under any umask: the staged tree's modes are set before cpack packs it.
set(CPACK_PRE_BUILD_SCRIPTS "${PACKAGING_DIR}/cpack_modes.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${PACKAGING_DIR}/cpack_deb_members.cmake")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://torkvane.com")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Reproducible: xz (single-threaded) compresses the same bytes the same way, and cpack takes every
# file time in the package from SOURCE_DATE_EPOCH: the build's own, unless cpack's environment
# names another.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
configure_file("${PACKAGING_DIR}/cpack_project.cmake.in" "${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake")

include(CPack)

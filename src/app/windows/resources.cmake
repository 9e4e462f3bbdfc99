# The Windows executable's icon, version information and manifest, compiled by windres.
# The icon comes from the same step as the Linux icons (scripts/make-icons).
enable_language(RC)

string(REGEX MATCHALL "[0-9]+" tw_version_parts "${TARNWICK_VERSION}")
list(APPEND tw_version_parts 0 0 0)
list(SUBLIST tw_version_parts 0 4 tw_version_parts)
list(JOIN tw_version_parts "," TW_VERSION_COMMAS)
list(JOIN tw_version_parts "." TW_VERSION_DOTTED)

set(tw_icons ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(TW_ICON_FILE ${tw_icons}/tarnwick.ico)
set(TW_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/tarnwick.manifest)
add_custom_command(
  OUTPUT ${TW_ICON_FILE}
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-icons ${tw_icons}
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-icons ${PROJECT_SOURCE_DIR}/assets/source/tarnwick-icon.svg
  COMMENT "Drawing the launcher's icons"
  VERBATIM)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarnwick.manifest.in ${TW_MANIFEST_FILE} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarnwick.rc.in ${CMAKE_CURRENT_BINARY_DIR}/tarnwick.rc @ONLY)
set(tarnwick_resources ${CMAKE_CURRENT_BINARY_DIR}/tarnwick.rc)
set_source_files_properties(${tarnwick_resources} PROPERTIES OBJECT_DEPENDS "${TW_ICON_FILE};${TW_MANIFEST_FILE}")

# Build-time application configuration: config/*.json -> generated C++.
set(QM_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${QM_GENERATED_DIR})

file(READ ${CMAKE_SOURCE_DIR}/web/version.json QM_VERSION_JSON)
string(JSON QM_VERSION GET ${QM_VERSION_JSON} version)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/version.json)

configure_file(${CMAKE_SOURCE_DIR}/config/build_info.h.in ${QM_GENERATED_DIR}/build_info.h @ONLY)
set(QM_GENERATED_CONFIG "")

# Build-time application configuration: config/*.json -> generated C++.
set(QM_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${QM_GENERATED_DIR})

file(READ ${CMAKE_SOURCE_DIR}/web/version.json QM_VERSION_JSON)
string(JSON QM_VERSION GET ${QM_VERSION_JSON} version)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/version.json)

configure_file(${CMAKE_SOURCE_DIR}/config/build_info.h.in ${QM_GENERATED_DIR}/build_info.h @ONLY)
set(QM_GENERATED_CONFIG "")

# Plugin permissions and updater settings: config/capabilities/default.json and config/updater.json.
# The endpoint and the release public key can be replaced at configure time (-DQM_UPDATER_ENDPOINT=...).
file(READ ${CMAKE_SOURCE_DIR}/config/capabilities/default.json QM_CAPABILITY_JSON)
file(READ ${CMAKE_SOURCE_DIR}/config/updater.json QM_UPDATER_JSON)
string(JSON QM_UPDATER_DEFAULT_ENDPOINT GET ${QM_UPDATER_JSON} endpoints 0)
string(JSON QM_UPDATER_DEFAULT_PUBKEY GET ${QM_UPDATER_JSON} pubkey)
string(JSON QM_UPDATER_TARGET GET ${QM_UPDATER_JSON} target)
set(QM_UPDATER_ENDPOINT "${QM_UPDATER_DEFAULT_ENDPOINT}" CACHE STRING "HTTPS address of the release manifest")
set(QM_UPDATER_PUBKEY "${QM_UPDATER_DEFAULT_PUBKEY}" CACHE STRING "Base64 of the minisign public key file of releases")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/config/capabilities/default.json ${CMAKE_SOURCE_DIR}/config/updater.json)
configure_file(${CMAKE_SOURCE_DIR}/config/plugin_config.h.in ${QM_GENERATED_DIR}/plugin_config.h @ONLY)

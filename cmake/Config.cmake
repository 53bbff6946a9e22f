# Build-time application configuration: config/app.json, config/csp.txt and web/version.json (the one
# version source shared with the front-end) become generated C++ headers. Nothing is read at run time.
set(QM_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${QM_GENERATED_DIR})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/version.json ${CMAKE_SOURCE_DIR}/config/app.json ${CMAKE_SOURCE_DIR}/config/csp.txt)

file(READ ${CMAKE_SOURCE_DIR}/web/version.json QM_VERSION_JSON)
string(JSON QM_VERSION GET ${QM_VERSION_JSON} version)

# A C++ string literal body: backslashes and quotes escaped.
function(qm_cxx_escape out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

file(READ ${CMAKE_SOURCE_DIR}/config/app.json QM_APP_JSON)
foreach(key productName identifier authors description programName scheme host devUrl)
  string(JSON v GET ${QM_APP_JSON} ${key})
  qm_cxx_escape(v "${v}")
  set(QM_APP_${key} "${v}")
endforeach()
foreach(key label url width height minWidth minHeight center dragDropEnabled)
  string(JSON v GET ${QM_APP_JSON} window ${key})
  if(v STREQUAL "ON")
    set(v true)
  elseif(v STREQUAL "OFF")
    set(v false)
  endif()
  qm_cxx_escape(v "${v}")
  set(QM_WIN_${key} "${v}")
endforeach()
foreach(list icons capabilities)
  string(JSON n LENGTH ${QM_APP_JSON} ${list})
  set(items "")
  math(EXPR last "${n} - 1")
  foreach(i RANGE ${last})
    string(JSON v GET ${QM_APP_JSON} ${list} ${i})
    qm_cxx_escape(v "${v}")
    string(APPEND items "\"${v}\", ")
  endforeach()
  set(QM_APP_${list} "${items}")
endforeach()

file(READ ${CMAKE_SOURCE_DIR}/config/csp.txt QM_CSP)
string(STRIP "${QM_CSP}" QM_CSP)
qm_cxx_escape(QM_CSP "${QM_CSP}")

configure_file(${CMAKE_SOURCE_DIR}/config/build_info.h.in ${QM_GENERATED_DIR}/build_info.h @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/config/app_config_values.h.in ${QM_GENERATED_DIR}/app_config_values.h @ONLY)

# The default window icon, decoded at build time to 512 x 512 RGBA.
add_executable(qm_embed_icon ${CMAKE_SOURCE_DIR}/tools/embed_icon.cpp)
pkg_check_modules(PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
target_link_libraries(qm_embed_icon PRIVATE PkgConfig::PIXBUF)
set(QM_ICON_CPP ${QM_GENERATED_DIR}/window_icon.cpp)
add_custom_command(
  OUTPUT ${QM_ICON_CPP}
  COMMAND qm_embed_icon ${CMAKE_SOURCE_DIR}/config/icons/icon.png ${QM_ICON_CPP}
  DEPENDS qm_embed_icon ${CMAKE_SOURCE_DIR}/config/icons/icon.png
  COMMENT "Embedding the window icon"
  VERBATIM)
set(QM_GENERATED_CONFIG ${QM_ICON_CPP})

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

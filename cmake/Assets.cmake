# Embedded front-end: build web/ with npm, then compress every file of its output into a C++ table.
set(QM_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)
set(QM_WEB_DIR ${CMAKE_SOURCE_DIR}/web)

add_executable(qm_embed ${CMAKE_SOURCE_DIR}/tools/embed_assets.cpp)
target_link_libraries(qm_embed PRIVATE PkgConfig::BROTLI)

# Test builds also carry the desktop tests' own pages under "/__test/".
set(QM_EMBED_EXTRA "")
set(QM_EMBED_EXTRA_FILES "")
if(QM_TEST_HOOKS)
  set(QM_EMBED_EXTRA ${CMAKE_SOURCE_DIR}/tests/gui/pages /__test)
  file(GLOB_RECURSE QM_EMBED_EXTRA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/gui/pages/*)
endif()

if(QM_EMBED_WEB)
  file(GLOB_RECURSE QM_WEB_INPUTS CONFIGURE_DEPENDS
    ${QM_WEB_DIR}/*.ts ${QM_WEB_DIR}/*.tsx ${QM_WEB_DIR}/*.css ${QM_WEB_DIR}/*.html
    ${QM_WEB_DIR}/*.json ${QM_WEB_DIR}/public/*)
  list(FILTER QM_WEB_INPUTS EXCLUDE REGEX "/(node_modules|dist)/")
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/web-build.stamp
    COMMAND npm run build --silent
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/web-build.stamp
    WORKING_DIRECTORY ${QM_WEB_DIR}
    DEPENDS ${QM_WEB_INPUTS}
    COMMENT "Building the front-end (npm run build)"
    VERBATIM)
  add_custom_command(
    OUTPUT ${QM_ASSETS_CPP}
    COMMAND qm_embed ${QM_WEB_DIR}/dist ${QM_ASSETS_CPP} ${QM_EMBED_EXTRA}
    DEPENDS qm_embed ${CMAKE_BINARY_DIR}/web-build.stamp ${QM_EMBED_EXTRA_FILES}
    COMMENT "Embedding web/dist"
    VERBATIM)
else()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/empty-dist)
  file(WRITE ${CMAKE_BINARY_DIR}/empty-dist/index.html "<!doctype html><title>Quillmar</title>")
  add_custom_command(
    OUTPUT ${QM_ASSETS_CPP}
    COMMAND qm_embed ${CMAKE_BINARY_DIR}/empty-dist ${QM_ASSETS_CPP} ${QM_EMBED_EXTRA}
    DEPENDS qm_embed ${QM_EMBED_EXTRA_FILES}
    VERBATIM)
endif()

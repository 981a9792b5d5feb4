# Bundled files (fonts, symbol icons, sounds, images), compiled into tindral_platform so that the
# application and the tests both find them at :/resources/<folder>/<file>.
# Every file under these folders is picked up; sources and notes are left out.
file(GLOB_RECURSE TINDRAL_RESOURCE_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/resources/fonts/*
    ${CMAKE_SOURCE_DIR}/resources/symbols/*
    ${CMAKE_SOURCE_DIR}/resources/sounds/*
    ${CMAKE_SOURCE_DIR}/resources/animations/*
    ${CMAKE_SOURCE_DIR}/resources/images/*)
list(FILTER TINDRAL_RESOURCE_FILES EXCLUDE REGEX "\\.(py|md|cmake)$")
list(SORT TINDRAL_RESOURCE_FILES)
list(TRANSFORM TINDRAL_RESOURCE_FILES PREPEND ${CMAKE_SOURCE_DIR}/)

qt_add_resources(tindral_platform "tindral_resources"
    PREFIX "/"
    BASE ${CMAKE_SOURCE_DIR}
    FILES ${TINDRAL_RESOURCE_FILES})

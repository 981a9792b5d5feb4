# One static library and one QML module per source folder. A module links only the modules
# it names, all of them in lower layers (platform → shell → features → app), so an include
# that runs the wrong way fails to link (and usually to compile: include paths follow links).

set(TINDRAL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

# Precompiled headers: the standard and Qt headers that most of our files include are compiled
# once per library and test program, not again for each of its files (most of a file's
# compile time went to reading them).
option(TINDRAL_PRECOMPILED_HEADERS "Compile the common standard and Qt headers once per target" ON)
set(TINDRAL_PCH_CORE
    <algorithm> <array> <cmath> <functional> <limits> <memory> <optional> <utility> <vector>
    <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime> <QtCore/QDir>
    <QtCore/QElapsedTimer> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QHash>
    <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QList>
    <QtCore/QLocale> <QtCore/QMap> <QtCore/QObject> <QtCore/QPointer> <QtCore/QProcess>
    <QtCore/QRegularExpression> <QtCore/QSet> <QtCore/QStandardPaths> <QtCore/QString>
    <QtCore/QStringList> <QtCore/QTimeZone> <QtCore/QTimer> <QtCore/QUrl> <QtCore/QUuid>
    <QtCore/QVariant>)
set(TINDRAL_PCH_GUI ${TINDRAL_PCH_CORE}
    <QtGui/QColor> <QtGui/QGuiApplication> <QtGui/QImage> <QtGui/QPainter>
    <QtQml/QQmlComponent> <QtQml/QQmlEngine> <QtQml/qqmlregistration.h>
    <QtQuick/QQuickItem> <QtQuick/QQuickWindow>)
set(TINDRAL_PCH_TESTS ${TINDRAL_PCH_GUI}
    <gtest/gtest.h> <gmock/gmock.h> <QtCore/QTemporaryDir> <QtTest/QSignalSpy> <QtTest/QTest>)

# Unity builds: a library's or test program's files are compiled a few at a time in one
# unit, so what they share is compiled once. A file that cannot share a unit with others (two
# files with a helper of the same name, a macro of its own) is kept out of it with the source
# property SKIP_UNITY_BUILD_INCLUSION, set in its folder's CMakeLists.txt.
option(TINDRAL_UNITY_BUILD "Compile the files of each library and test program in batches" ON)
set(TINDRAL_UNITY_BATCH 8 CACHE STRING "Files compiled together in a unity build")

# The include lines that bring in Xlib's headers: theirs, and those of our headers that
# include them (directly or through another of ours), worked out once.
function(tindral_x11_include_pattern out)
    get_property(pattern GLOBAL PROPERTY TINDRAL_X11_INCLUDE_PATTERN)
    if(NOT pattern)
        file(GLOB_RECURSE headers ${CMAKE_SOURCE_DIR}/*.h)
        list(FILTER headers EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/build")
        set(names "")
        set(pattern "^#[ \t]*include[ \t]*<X11/")
        set(grown TRUE)
        while(grown)
            set(grown FALSE)
            foreach(header IN LISTS headers)
                get_filename_component(name ${header} NAME)
                if(NOT name IN_LIST names)
                    file(STRINGS ${header} hit REGEX "${pattern}" LIMIT_COUNT 1)
                    if(hit)
                        list(APPEND names ${name})
                        set(grown TRUE)
                    endif()
                endif()
            endforeach()
            if(names)
                string(REPLACE "." "\\." escaped "${names}")
                string(REPLACE ";" "|" escaped "${escaped}")
                set(pattern "^#[ \t]*include[ \t]*(<X11/|\"([^\"]*/)?(${escaped})\")")
            endif()
        endwhile()
        set_property(GLOBAL PROPERTY TINDRAL_X11_INCLUDE_PATTERN "${pattern}")
    endif()
    set(${out} "${pattern}" PARENT_SCOPE)
endfunction()

# tindral_precompile(<target> CORE|GUI|TESTS): the header set a target's files are compiled
# with (CORE for the programs that link only Qt Core and D-Bus), and its unity batches.
#   The first target of a set compiles its headers; the others use that target's (their
#   compiler flags and definitions differ only in what those headers never read).
function(tindral_precompile target set)
    if(TINDRAL_PRECOMPILED_HEADERS)
        get_property(owner GLOBAL PROPERTY TINDRAL_PCH_OWNER_${set})
        if(owner)
            target_precompile_headers(${target} REUSE_FROM ${owner})
        else()
            target_precompile_headers(${target} PRIVATE ${TINDRAL_PCH_${set}})
            set_property(GLOBAL PROPERTY TINDRAL_PCH_OWNER_${set} ${target})
        endif()
    endif()
    if(TINDRAL_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TINDRAL_UNITY_BATCH})
        # A test fixture in a file's anonymous namespace is warned about only when the file is
        # compiled inside another (as a batch's files are): the same code without a batch is
        # not warned about, so neither is it here.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
        # Compiled alone: the files that include Xlib's headers, which define common words
        # (None, Bool, Status, KeyPress …) as macros that would reach the files after them in
        # a batch, directly or through headers of ours; and the files that import a static
        # QML plug-in, which defines the same object in each of them.
        tindral_x11_include_pattern(x11_pattern)
        get_target_property(sources ${target} SOURCES)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\.cpp$" AND EXISTS ${source})
                file(STRINGS ${source} alone REGEX "${x11_pattern}|^Q_IMPORT_(QML_)?PLUGIN"
                    LIMIT_COUNT 1)
                if(alone)
                    set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
                endif()
            endif()
        endforeach()
    endif()
endfunction()

# tindral_module(<target> URI <uri> [DEPENDS <targets>…] [FEATURE <Name>])
#   Sources: the folder's .cpp/.h (and its qml/ subfolder's .qml). FEATURE names a feature
#   whose `register<Name>Feature(FeatureRegistry&)` the generated feature list calls.
function(tindral_module target)
    cmake_parse_arguments(M "" "URI;FEATURE" "DEPENDS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(ex IN LISTS M_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "/${ex}$")
    endforeach()
    file(GLOB qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qml ${CMAKE_CURRENT_SOURCE_DIR}/qml/*.qml)
    foreach(qml IN LISTS qml_files)
        get_filename_component(alias ${qml} NAME)
        set_source_files_properties(${qml} PROPERTIES QT_RESOURCE_ALIAS ${alias})
    endforeach()

    qt_add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${TINDRAL_GENERATED_DIR})
    # The QML type registrations include each header by its bare name.
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    target_link_libraries(${target} PUBLIC ${M_DEPENDS})
    tindral_precompile(${target} GUI)

    string(REPLACE "." "/" uri_path ${M_URI})
    set(import_args)
    foreach(dep IN LISTS M_DEPENDS)
        get_target_property(dep_uri ${dep} TINDRAL_QML_URI)
        if(dep_uri)
            list(APPEND import_args ${dep_uri})
        endif()
    endforeach()
    set(qml_args)
    if(qml_files)
        set(qml_args QML_FILES ${qml_files})
    endif()
    # The modules a module builds on are its qmldir's dependencies, not imports: a file
    # imports every module whose types it names, and importing one module does not import
    # the modules under it again (each import is resolved again for every file that makes
    # it, which the notch's first frame waits for).
    qt_add_qml_module(${target}
        URI ${M_URI}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        ${qml_args}
        DEPENDENCIES ${import_args}
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
    )
    set_target_properties(${target} PROPERTIES TINDRAL_QML_URI ${M_URI})
    target_link_libraries(${target} PUBLIC ${target}plugin)

    string(REPLACE "." "_" plugin_class ${M_URI})
    set_property(GLOBAL APPEND PROPERTY TINDRAL_QML_PLUGINS ${plugin_class}Plugin)
    set_property(GLOBAL APPEND PROPERTY TINDRAL_MODULE_TARGETS ${target})
    if(M_FEATURE)
        set_property(GLOBAL APPEND PROPERTY TINDRAL_FEATURES ${M_FEATURE})
    endif()
endfunction()

define_property(TARGET PROPERTY TINDRAL_QML_URI BRIEF_DOCS "QML module URI" FULL_DOCS "QML module URI")

# The feature list: calls every feature's registration and imports every QML module, in one
# library that the application, the snapshot tool and the tests link.
function(tindral_feature_list target)
    get_property(features GLOBAL PROPERTY TINDRAL_FEATURES)
    get_property(module_targets GLOBAL PROPERTY TINDRAL_MODULE_TARGETS)
    get_property(plugins GLOBAL PROPERTY TINDRAL_QML_PLUGINS)
    set(content "// Generated by the build from the feature folders; do not edit.\n")
    string(APPEND content "#include \"shell/FeatureRegistry.h\"\n\n#include <QtQml/qqmlextensionplugin.h>\n\n")
    foreach(p IN LISTS plugins)
        string(APPEND content "Q_IMPORT_QML_PLUGIN(${p})\n")
    endforeach()
    string(APPEND content "\nnamespace tindral {\n\n")
    foreach(f IN LISTS features)
        string(APPEND content "void register${f}Feature(FeatureRegistry&);\n")
    endforeach()
    string(APPEND content "\nvoid registerFeatures()\n{\n    static bool done = false;\n    if (done)\n        return;\n    done = true;\n    FeatureRegistry& registry = FeatureRegistry::shared();\n")
    foreach(f IN LISTS features)
        string(APPEND content "    register${f}Feature(registry);\n")
    endforeach()
    string(APPEND content "}\n\n} // namespace tindral\n")
    file(CONFIGURE OUTPUT ${TINDRAL_GENERATED_DIR}/FeatureList.cpp CONTENT "${content}")
    add_library(${target} STATIC ${TINDRAL_GENERATED_DIR}/FeatureList.cpp)
    target_link_libraries(${target} PUBLIC ${module_targets})
endfunction()

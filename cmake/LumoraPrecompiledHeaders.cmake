# Precompiled headers: the standard, Qt and GoogleTest headers that nearly every source includes are
# parsed once per build instead of once per source, which was about half the compiler's time.
#
# A precompiled header serves a source only when every macro it was made with is defined alike for the
# source (GCC refuses it otherwise; -Winvalid-pch makes that an error under warnings-as-errors, so a
# mismatch cannot go unnoticed). So there is one shared header per kind of target, made by a small host
# target with the same settings: by the Qt modules the target sees (none, Core, Gui, Widgets) and whether
# it is a test (GoogleTest). The macros a target has beyond its host's (QT_NETWORK_LIB, the tests'
# paths) do not appear in these headers. QtTest stays out: its headers read QT_TESTCASE_BUILDDIR, which
# differs for every test folder.
#
# Only headers from outside the project go in, so a change of a project header recompiles what includes
# it and nothing else, and a source still has to include what it uses (a build with
# -DLUMORA_PRECOMPILE_HEADERS=OFF, and clang-tidy, which is given the commands without them, show a
# missing include).

option(LUMORA_PRECOMPILE_HEADERS "Precompile the common standard, Qt and GoogleTest headers" ON)

# GCC before 13 does not keep the headers' `#pragma GCC diagnostic` settings in a precompiled header. The
# warnings the standard library silences that way for its own code (-Warray-bounds and
# -Wstringop-overflow in <string>) then come back wherever the optimizer inlines that code into ours, and
# warnings as errors fail the build. Without optimization they do not arise, so such a compiler uses
# precompiled headers only in a build without optimization; an optimized build still has the compiler
# cache for its rebuilds.
function(_lumora_pch_keeps_warnings out)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
     AND flags MATCHES "(^| )-O([1-9sgz]|fast)?( |$)")
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

set(LUMORA_PCH_STANDARD
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstdio> <filesystem> <fstream> <functional> <map>
  <memory> <optional> <string> <string_view> <system_error> <utility> <vector>)
set(LUMORA_PCH_QT_CORE
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
  <QProcess> <QRegularExpression> <QStandardPaths> <QString> <QStringList> <QTemporaryDir> <QTimer> <QUrl>)
set(LUMORA_PCH_QT_GUI <QColor> <QImage>)
set(LUMORA_PCH_QT_WIDGETS
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGroupBox> <QHBoxLayout> <QHeaderView>
  <QLabel> <QLineEdit> <QMenu> <QMessageBox> <QPlainTextEdit> <QPushButton> <QRadioButton>
  <QStackedWidget> <QTableWidget> <QToolButton> <QTreeView> <QVBoxLayout> <QWidget>)
set(LUMORA_PCH_TESTS <gtest/gtest.h>)

# The libraries `target` takes its compile settings from: what it links itself and, through those, what
# they pass on to their users (not what they only link).
function(_lumora_usage_dependencies out target)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links "")
    if(current STREQUAL target)
      get_target_property(links ${current} LINK_LIBRARIES)
    elseif(type STREQUAL "INTERFACE_LIBRARY" OR type MATCHES "LIBRARY$")
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
      if(NOT link MATCHES "^\\$<LINK_ONLY:" AND TARGET ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The kind of precompiled header `target` can use ("" for none): qt-core, qt-gui or qt-widgets, with
# "-tests" for a GoogleTest program, or "tests" for a test without Qt.
function(_lumora_pch_kind out target)
  _lumora_usage_dependencies(dependencies ${target})
  set(kind "")
  foreach(module IN ITEMS Core Gui Widgets)
    if(TARGET Qt6::${module})
      get_target_property(qtModule Qt6::${module} ALIASED_TARGET)
      if(NOT qtModule)
        set(qtModule Qt6::${module})
      endif()
      if(qtModule IN_LIST dependencies)
        string(TOLOWER "qt-${module}" kind)
      endif()
    endif()
  endforeach()
  if(TARGET GTest::gtest AND GTest::gtest IN_LIST dependencies)
    if(kind)
      set(kind ${kind}-tests)
    else()
      set(kind tests)
    endif()
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# The host target that makes the precompiled header of `kind`, created on first use.
function(_lumora_pch_host out kind)
  set(host lumora_pch_${kind})
  string(REPLACE "-" "_" host ${host})
  if(NOT TARGET ${host})
    add_library(${host} OBJECT ${PROJECT_SOURCE_DIR}/cmake/PrecompiledHeaderHost.cpp)
    set_target_properties(${host} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    set(headers ${LUMORA_PCH_STANDARD})
    if(kind MATCHES "^qt-")
      list(APPEND headers ${LUMORA_PCH_QT_CORE})
      target_link_libraries(${host} PRIVATE Qt6::Core)
    endif()
    if(kind MATCHES "^qt-(gui|widgets)")
      list(APPEND headers ${LUMORA_PCH_QT_GUI})
      target_link_libraries(${host} PRIVATE Qt6::Gui)
    endif()
    if(kind MATCHES "^qt-widgets")
      list(APPEND headers ${LUMORA_PCH_QT_WIDGETS})
      target_link_libraries(${host} PRIVATE Qt6::Widgets)
    endif()
    if(kind MATCHES "tests$")
      list(APPEND headers ${LUMORA_PCH_TESTS})
      target_link_libraries(${host} PRIVATE GTest::gtest)
    endif()
    target_precompile_headers(${host} PRIVATE ${headers})
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      # Without it clang records the header's time in the result, and a copy from the compiler cache
      # would be refused in a fresh checkout.
      target_compile_options(${host} PRIVATE -Xclang -fno-pch-timestamp)
    endif()
    lumora_set_warnings(${host})
  endif()
  set(${out} ${host} PARENT_SCOPE)
endfunction()

# Gives every program and static library defined in `directory` and below the shared precompiled header
# of its kind. Call it after all targets are defined.
function(lumora_precompile_headers directory)
  _lumora_pch_keeps_warnings(keepsWarnings)
  # In the fuzz build the libraries are compiled with -fsanitize=fuzzer-no-link and the fuzz entries
  # with -fsanitize=fuzzer; clang refuses a precompiled header made with other sanitizer features, and
  # that build is small enough not to need one.
  if(NOT LUMORA_PRECOMPILE_HEADERS OR NOT keepsWarnings OR LUMORA_FUZZ)
    return()
  endif()
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$" OR disabled)
      continue()
    endif()
    _lumora_pch_kind(kind ${target})
    if(kind)
      _lumora_pch_host(host ${kind})
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${host})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    lumora_precompile_headers(${subdirectory})
  endforeach()
endfunction()

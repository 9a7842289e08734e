# Shared compile settings and the one helper every test folder uses.

add_library(oq_settings INTERFACE)
target_compile_options(oq_settings INTERFACE -Wall -Wextra)
if(OQ_WERROR)
  target_compile_options(oq_settings INTERFACE -Werror)
endif()
# A fuzzing build instruments every library for libFuzzer's coverage
# feedback and always carries the sanitizers, which turn a quiet memory
# fault into a reported crash.
if(OQ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "OQ_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  target_compile_options(oq_settings INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(OQ_SANITIZE OR OQ_FUZZ)
  target_compile_options(oq_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(oq_settings INTERFACE -fsanitize=address,undefined)
endif()

# Qt's headers nearly every file of ours includes: precompiled once per
# library and test executable rather than parsed once per file. The fuzzing
# build turns precompiled headers off, so that a file missing one of its
# includes still fails to build somewhere.
set(OQ_PRECOMPILED_QT_HEADERS <QString> <QStringList> <QVariant> <QList> <QHash> <QMap> <QObject> <QDateTime>)

# oq_add_library(<target> <export name> <sources...>)
# One library of the project, static unless BUILD_SHARED_LIBS is on: built with the shared settings, its
# headers found by their file names from its own folder while building and
# from include/orvoquery once installed, and installed with the package as
# OrvoQuery::<export name>.
include(GNUInstallDirs)
set(OQ_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/orvoquery)
function(oq_add_library target export_name)
  add_library(${target} ${ARGN})
  add_library(OrvoQuery::${export_name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name} POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${OQ_INSTALL_INCLUDEDIR}>
    # <orvoquery/Name.h> as well as "Name.h"
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  # The warning and sanitizer settings are for our own build only; an
  # installed library hands them to no one.
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:oq_settings>)
  target_precompile_headers(${target} PRIVATE ${OQ_PRECOMPILED_QT_HEADERS})
  set(headers ${ARGN})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  install(TARGETS ${target} EXPORT OrvoQueryTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${headers} DESTINATION ${OQ_INSTALL_INCLUDEDIR})
endfunction()

# oq_add_test(<name> [GUI|HOST_GUI] SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; every test case becomes its own ctest entry and
# runs headless on Qt's offscreen platform. GUI tests run inside the
# program's application object, HOST_GUI tests inside a plain QApplication,
# as a host program's (both tests/GuiTestMain.cpp).
function(oq_add_test name)
  cmake_parse_arguments(ARG "GUI;HOST_GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI OR ARG_HOST_GUI)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/GuiTestMain.cpp)
    target_link_libraries(${name} PRIVATE oqui oqdrivers Qt6::Test)
    if(ARG_HOST_GUI)
      # Inside a plain QApplication, as a host program runs the library.
      target_compile_definitions(${name} PRIVATE OQ_TEST_HOST_APPLICATION)
    endif()
    set(main_library "")
  else()
    set(main_library GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest ${main_library} oq_settings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # A test's own code needs no more than -O1 and line tables, which build in
  # a third less time than -O2 with full debug information; the libraries it
  # tests keep the build's optimization.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1 -g1>)
  # Every test file also includes GoogleTest's header, and most of them
  # Qt's file and folder classes.
  target_precompile_headers(${name} PRIVATE
    <gtest/gtest.h> ${OQ_PRECOMPILED_QT_HEADERS} <QDir> <QFile> <QTemporaryDir>)
  if(ARG_GUI OR ARG_HOST_GUI)
    target_precompile_headers(${name} PRIVATE <QApplication> <QWidget> <QTest>)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

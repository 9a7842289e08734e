# Shared compile settings and the one helper every test folder uses.

add_library(oq_settings INTERFACE)
target_compile_options(oq_settings INTERFACE -Wall -Wextra)
if(OQ_WERROR)
  target_compile_options(oq_settings INTERFACE -Werror)
endif()
if(OQ_SANITIZE)
  target_compile_options(oq_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(oq_settings INTERFACE -fsanitize=address,undefined)
endif()

# oq_add_test(<name> [GUI] SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; every test case becomes its own ctest entry and
# runs headless on Qt's offscreen platform. GUI tests run inside the
# program's application object (tests/GuiTestMain.cpp).
function(oq_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/GuiTestMain.cpp)
    target_link_libraries(${name} PRIVATE oqplatformui Qt6::Test)
    set(main_library "")
  else()
    set(main_library GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest ${main_library} oq_settings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

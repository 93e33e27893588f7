# Shared build rules.

set(BLC_WARNINGS -Wall -Wextra)
if(BLC_WERROR)
  list(APPEND BLC_WARNINGS -Werror)
  # GCC's flow warnings come only from optimised code and follow what the optimiser inlined
  # (libstdc++'s own containers among it), sanitizer checks included: they report sizes and
  # values no path reaches. They stay warnings, shown but not failing the build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND BLC_WARNINGS -Wno-error=maybe-uninitialized -Wno-error=stringop-overflow
         -Wno-error=stringop-overread -Wno-error=restrict -Wno-error=array-bounds)
  endif()
endif()

if(BLC_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(BLC_SANITIZE_THREAD)
  if(BLC_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer do not go together: use two build folders")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# blc_engine_library(<target> [DEPS <targets>...] [QT])
# Builds every .cpp/.c of the current folder (not sub-folders) into a static library.
# A folder with no source yet becomes an interface library, so dependants still link.
function(blc_engine_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB _qrc CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(_src)
    add_library(${target} STATIC ${_src} ${_qrc})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${BLC_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# blc_test(<name> LIBS <targets>... [QTAPP] [WIDGETS] [X11] [ENV k=v...])
# One GoogleTest executable per test folder, every *_test.cpp in it.
# QTAPP: a QApplication exists for the run. WIDGETS: QTAPP on Qt's offscreen platform.
# X11: QTAPP on the test display; X11 tests never run at the same time.
# SERIAL: nothing else runs beside them either (tests that wait on another program's repaints).
function(blc_test name)
  cmake_parse_arguments(ARG "QTAPP;X11;WIDGETS;SERIAL" "" "LIBS;ENV" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT _src)
    return()
  endif()
  # The main is compiled into each test so that it sees the folder's BLC_TEST_ENV.
  if(ARG_QTAPP OR ARG_WIDGETS OR ARG_X11)
    set(_main ${PROJECT_SOURCE_DIR}/tests/testmain/QtTestMain.cpp)
    set(_mainlib Qt6::Widgets)
  else()
    set(_main ${PROJECT_SOURCE_DIR}/tests/testmain/TestMain.cpp)
    set(_mainlib "")
  endif()
  add_executable(${name} ${_src} ${_main})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock ${_mainlib} blc_testutil)
  target_compile_options(${name} PRIVATE ${BLC_WARNINGS})
  target_compile_definitions(${name} PRIVATE
      BLC_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
      BLC_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      BLC_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(_env ${ARG_ENV})
  if(ARG_WIDGETS)
    list(APPEND _env QT_QPA_PLATFORM=offscreen)
  endif()
  # The test mains set these variables themselves before anything starts: a list in a
  # test's ENVIRONMENT property does not survive test discovery.
  set(_props TIMEOUT 300)
  if(_env)
    string(REPLACE ";" "\\n" _env_text "${_env}")
    target_compile_definitions(${name} PRIVATE "BLC_TEST_ENV=\"${_env_text}\"")
  endif()
  if(ARG_X11)
    list(APPEND _props RESOURCE_LOCK x11display)
  endif()
  if(ARG_SERIAL)
    list(APPEND _props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${_props})
endfunction()

# The tests that run under Wine: the host-free ones and the engine's over the
# Win32 backend, plus the backend's own. scripts/test-windows.sh runs them,
# as they cannot run on the build machine itself.

# Debian ships GoogleTest as source; it is built here with the cross compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_library(velbrook_test_support STATIC
  support/EngineFixture.cpp support/EngineFixture.h support/EngineHost.h support/win32/EngineHost.cpp
  support/FakeDisk.h support/ScriptedView.h
  support/TempDir.cpp support/TempDir.h)
target_include_directories(velbrook_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velbrook_test_support PUBLIC velbrook_host velbrook_engine gtest)

function(velbrook_windows_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} gtest_main)
  # No MinGW DLL needs to travel with the executables.
  target_link_options(${name} PRIVATE -static)
endfunction()

velbrook_windows_test(test_common
  SOURCES common/KeyedListTest.cpp common/PathStoreTest.cpp common/PathTextTest.cpp common/WildcardTest.cpp
  LIBS velbrook_common)

velbrook_windows_test(test_engine
  SOURCES ${VELBROOK_ENGINE_TESTS}
  LIBS velbrook_test_support)

velbrook_windows_test(test_command_line
  SOURCES cli/CommandLineTest.cpp
  LIBS velbrook_command_line)

velbrook_windows_test(test_win32
  SOURCES platform/win32/WideTextTest.cpp platform/win32/Win32ErrorTest.cpp platform/win32/Win32WindowsApiTest.cpp
          platform/win32/Win32FileSystemObjectTest.cpp
          platform/win32/Win32ShellObjectTest.cpp platform/win32/Win32PowerActionsTest.cpp
  LIBS velbrook_test_support velbrook_settings)

# The Windows backend. Everything that talks to Windows without Qt: the wide
# file functions, the registry and shortcuts through the shell object, and
# the power calls.
add_library(velbrook_host STATIC
  win32/ComDispatch.cpp win32/ComDispatch.h
  win32/UniqueHandle.h
  win32/WideArguments.cpp win32/WideArguments.h
  win32/WideText.cpp win32/WideText.h
  win32/Win32ByteFile.cpp win32/Win32ByteFile.h
  win32/Win32ConsoleHost.cpp win32/Win32ConsoleHost.h win32/Win32PathMap.h
  win32/Win32DestinationHold.cpp win32/Win32DestinationHold.h
  win32/Win32Error.cpp win32/Win32Error.h
  win32/Win32FileSystemObject.cpp win32/Win32FileSystemObject.h
  win32/Win32Headers.h
  win32/Win32ObjectFactory.cpp win32/Win32ObjectFactory.h
  win32/Win32PowerActions.cpp win32/Win32PowerActions.h
  win32/Win32ShellObject.cpp win32/Win32ShellObject.h
  win32/Win32WindowsApi.cpp win32/Win32WindowsApi.h)
target_link_libraries(velbrook_host PUBLIC velbrook_platform velbrook_scripting ole32 oleaut32 uuid shell32)
target_compile_definitions(velbrook_host PUBLIC UNICODE _UNICODE)
if(VELBROOK_CONVERTER)
  target_link_libraries(velbrook_host PUBLIC velbrook_converter)
  target_compile_definitions(velbrook_host PUBLIC VELBROOK_CONVERTER)
endif()
if(VELBROOK_TAGLIB)
  target_link_libraries(velbrook_host PUBLIC velbrook_tags)
  target_compile_definitions(velbrook_host PUBLIC VELBROOK_TAGLIB)
endif()

# The parts that need Qt: the desktop (message boxes, the opener, the run
# report) and the host as a whole.
if(VELBROOK_WINDOW)
  add_library(velbrook_host_qt STATIC
    NativeHost.h qt/DesktopOpener.h qt/QtDesktopServices.cpp qt/QtDesktopServices.h
    win32/DesktopOpener.cpp win32/Win32NativeHost.cpp)
  target_link_libraries(velbrook_host_qt PUBLIC velbrook_host Qt6::Core Qt6::Widgets)
endif()

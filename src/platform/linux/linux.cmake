# The Linux backend. Everything that talks to Linux without Qt: drives, files,
# the scripting objects, the registry hive and the user's folders.
add_library(velbrook_host STATIC
  linux/DesktopEntryShortcut.cpp linux/DesktopEntryShortcut.h
  linux/DriveTable.cpp linux/DriveTable.h
  linux/FileSystemKind.cpp linux/FileSystemKind.h
  linux/FolderEntries.cpp linux/FolderEntries.h
  linux/LinuxByteFile.cpp linux/LinuxByteFile.h
  linux/LinuxDestinationHold.cpp linux/LinuxDestinationHold.h
  linux/LinuxFailure.cpp linux/LinuxFailure.h
  linux/LinuxFileSystemObject.cpp linux/LinuxFileSystemObject.h
  linux/LinuxObjectFactory.cpp linux/LinuxObjectFactory.h
  linux/LinuxShellObject.cpp linux/LinuxShellObject.h
  linux/LinuxWindowsApi.cpp linux/LinuxWindowsApi.h
  linux/LiveDriveTable.cpp linux/LiveDriveTable.h
  linux/LocaleId.cpp linux/LocaleId.h
  linux/RegistryHive.cpp linux/RegistryHive.h
  linux/UniqueFd.h
  linux/XdgDirs.cpp linux/XdgDirs.h)
target_link_libraries(velbrook_host PUBLIC velbrook_platform velbrook_scripting)
if(VELBROOK_CONVERTER)
  # The converter module is loaded, not linked: the program is built with it.
  target_sources(velbrook_host PRIVATE linux/LoadedConverter.cpp linux/LoadedConverter.h)
  target_link_libraries(velbrook_host PUBLIC ${CMAKE_DL_LIBS})
  add_dependencies(velbrook_host velbrook_ffmpeg)
endif()
if(VELBROOK_MTP)
  # Phones over MTP, beside the drives.
  target_sources(velbrook_host PRIVATE
    linux/mtp/MtpDevice.cpp linux/mtp/MtpDevice.h
    linux/mtp/PhoneDestinationHold.cpp linux/mtp/PhoneDestinationHold.h
    linux/mtp/PhoneDevices.cpp linux/mtp/PhoneDevices.h
    linux/mtp/PhoneFileSystemObject.cpp linux/mtp/PhoneFileSystemObject.h
    linux/mtp/PhoneFolders.cpp linux/mtp/PhoneFolders.h
    linux/mtp/PhoneSendRecord.cpp linux/mtp/PhoneSendRecord.h
    linux/mtp/PhoneWindowsApi.cpp linux/mtp/PhoneWindowsApi.h)
  target_link_libraries(velbrook_host PRIVATE PkgConfig::LIBMTP)
endif()

# The parts that need Qt: the desktop (message boxes, the desktop's opener,
# the run report), logind over D-Bus, and the host as a whole.
if(VELBROOK_WINDOW)
  add_library(velbrook_host_qt STATIC
    NativeHost.h qt/DesktopOpener.h qt/QtDesktopServices.cpp qt/QtDesktopServices.h
    linux/DesktopOpener.cpp linux/LinuxNativeHost.cpp linux/LogindPowerActions.cpp linux/LogindPowerActions.h)
  target_link_libraries(velbrook_host_qt PUBLIC velbrook_host Qt6::Core Qt6::Widgets Qt6::DBus)
  if(VELBROOK_CONVERTER)
    target_compile_definitions(velbrook_host_qt PRIVATE VELBROOK_CONVERTER)
  endif()
  if(VELBROOK_MTP)
    target_compile_definitions(velbrook_host_qt PRIVATE VELBROOK_MTP)
  endif()
  if(VELBROOK_TAGLIB)
    target_compile_definitions(velbrook_host_qt PRIVATE VELBROOK_TAGLIB)
    target_link_libraries(velbrook_host_qt PUBLIC velbrook_tags)
  endif()
endif()

#pragma once

// The one way into the Windows headers. Their macros would rename the
// program's own members (DeleteFile, CopyFile, ReplaceFile) and clash with
// its drive and attribute constants, which carry the same values; they are
// taken back here, after every Windows header the backend uses.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: the headers below build on its types.
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlobj.h>

#undef CopyFile
#undef DeleteFile
#undef ReplaceFile
#undef GetFileAttributes
#undef GetDriveType
#undef GetDiskFreeSpace
#undef GetVolumeInformation
#undef Yield
#undef DRIVE_UNKNOWN
#undef DRIVE_NO_ROOT_DIR
#undef DRIVE_REMOVABLE
#undef DRIVE_FIXED
#undef DRIVE_REMOTE
#undef DRIVE_CDROM
#undef DRIVE_RAMDISK
#undef FILE_ATTRIBUTE_HIDDEN
#undef FILE_ATTRIBUTE_SYSTEM
#undef FILE_ATTRIBUTE_DIRECTORY
#undef FILE_ATTRIBUTE_NORMAL
#undef INVALID_FILE_ATTRIBUTES

# What Explorer and Windows read inside each of Velbrook's .exe files: the
# application manifest (packaging/windows/velbrook.manifest), the version
# information of Properties > Details, and the icon where there is one.
function(velbrook_windows_resources target description icon)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set(text "#include <winver.h>\n")
  if(icon)
    string(APPEND text "1 ICON \"${icon}\"\n")
  endif()
  string(APPEND text "1 24 \"${PROJECT_SOURCE_DIR}/packaging/windows/velbrook.manifest\"
VS_VERSION_INFO VERSIONINFO
FILEVERSION ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0
PRODUCTVERSION ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904B0\"
    BEGIN
      VALUE \"CompanyName\", \"The Velbrook developers\"
      VALUE \"FileDescription\", \"${description}\"
      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"
      VALUE \"InternalName\", \"${target}\"
      VALUE \"LegalCopyright\", \"Free software under the GNU GPL, version 3 or later\"
      VALUE \"OriginalFilename\", \"${target}.exe\"
      VALUE \"ProductName\", \"Velbrook\"
      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1200
  END
END
")
  file(WRITE ${rc} "${text}")
  target_sources(${target} PRIVATE ${rc})
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/velbrook.manifest)
endfunction()

# What the Windows installer takes: the program, its guide and its licence,
# laid out as they are installed under Program Files.
if(VELBROOK_WINDOW)
  install(TARGETS velbrook RUNTIME DESTINATION .)
endif()
install(TARGETS velbrook-cli RUNTIME DESTINATION .)
install(FILES LICENSE DESTINATION .)

# Where `cmake --install` puts the program and its desktop integration, and
# the Debian package that CPack makes of it.
include(GNUInstallDirs)

install(TARGETS velbrook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The converter module, which the program loads from ../lib/velbrook/modules beside its
# own folder: a folder below lib/velbrook, where no packaging takes it for a shared library.
if(TARGET velbrook_ffmpeg)
  install(TARGETS velbrook_ffmpeg LIBRARY DESTINATION lib/velbrook/modules)
endif()
install(FILES data/org.velbrook.Velbrook.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/org.velbrook.Velbrook.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        FILES_MATCHING PATTERN "*.png")
# The program finds its guide at ../share/velbrook/guide from its own folder.
install(DIRECTORY ${PROJECT_BINARY_DIR}/guide/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velbrook/guide)
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velbrook)
# Debian keeps manual pages and changelogs compressed, with no time stamp inside.
foreach(page IN ITEMS velbrook.1 changelog)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${page}.gz
                     COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/data/${page} > ${PROJECT_BINARY_DIR}/${page}.gz
                     DEPENDS ${PROJECT_SOURCE_DIR}/data/${page} VERBATIM)
endforeach()
add_custom_target(velbrook_compressed_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/velbrook.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/velbrook.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velbrook)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velbrook)
set(CPACK_PACKAGE_VENDOR "The Velbrook developers")
set(CPACK_PACKAGE_CONTACT "The Velbrook developers <dev@velbrook.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Fill a music player's card with songs drawn at random")
# The extended description; CPack puts the summary above it and indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velbrook fills a folder on a removable disk (the card or stick of a portable
music player, a car stereo's USB stick) with .mp3 and .wma files drawn at
random from your music folder, until the disk is full. Songs whose names are
not on the disk yet go first. Paths can be left out with wildcards, and the
disk's old songs can be deleted first. Copies are written whole under a
temporary name and flushed before the run reports success.

It has a window and a command line (velbrook fill) for scripts and cron.")
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so the library scan cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "systemd, fonts-wqy-microhei")
include(CPack)

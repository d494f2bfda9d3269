# Installing as a Linux desktop program (`cmake --install`) and the Debian package (`cpack -G DEB`):
# the program under bin/, its data under share/quorvin/ (found from bin/../share/quorvin/), the
# desktop entry, the icon and the MIME type of search-condition files under share/.
include(GNUInstallDirs)

install(TARGETS quorvin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/app/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvin)
set(QV_DESKTOP ${CMAKE_SOURCE_DIR}/res/desktop)
install(FILES ${QV_DESKTOP}/quorvin-48.png DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvin
        RENAME quorvin.png) # the windows' icon (app/CMakeLists.txt)
install(FILES ${QV_DESKTOP}/quorvin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QV_DESKTOP}/quorvin-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME quorvin.xml)
foreach(size 48 256)
  install(FILES ${QV_DESKTOP}/quorvin-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME quorvin.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvin)
set(CPACK_PACKAGE_VENDOR "Quorvin")
set(CPACK_PACKAGE_CONTACT "Quorvin developers <quorvin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer and editor of PostgreSQL tables in a grid (Japanese UI)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
# The libraries the program links (Qt 6, the C++ library) come from dpkg-shlibdeps; these it
# loads at run time: libpq, Qt's X11 platform plugin, Qt's Japanese translations and the fonts;
# and QtKeychain, through which saved passwords go to the desktop's Secret Service.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libpq5, libqt6keychain1, qt6-qpa-plugins, qt6-translations-l10n, fonts-noto-cjk, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
include(CPack)

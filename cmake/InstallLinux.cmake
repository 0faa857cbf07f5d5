# What `cmake --install` puts on the system, and the Debian package made of it (`cpack -G DEB`).
include(GNUInstallDirs)

install(TARGETS varnel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The menu entry and the software-centre data, named by the program's reverse-DNS id.
set(_data ${CMAKE_CURRENT_BINARY_DIR}/data)
configure_file(data/varnel.desktop.in ${_data}/${VARNEL_APP_ID}.desktop @ONLY)
configure_file(data/varnel.metainfo.xml.in ${_data}/${VARNEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${_data}/${VARNEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_data}/${VARNEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon at every size the artwork tool draws, into the hicolor theme.
file(GLOB _icon_sizes RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/data/icons CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/data/icons/*)
foreach(_size IN LISTS _icon_sizes)
  install(FILES data/icons/${_size}/apps/varnel.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}/apps
          RENAME ${VARNEL_APP_ID}.png)
endforeach()

# Debian wants a copyright file and a changelog in the package's documentation folder, and a
# manual page, the last two compressed the reproducible way.
string(TIMESTAMP _changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(VARNEL_MAINTAINER "Varnel developers <maintainers@varnel.example>" CACHE STRING
    "Maintainer named in the Debian package")
file(WRITE ${_data}/changelog
     "varnel (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}.\n\n"
     " -- ${VARNEL_MAINTAINER}  ${_changelog_date}\n")
add_custom_command(OUTPUT ${_data}/changelog.gz ${_data}/varnel.6.gz
                   COMMAND gzip -9nc ${_data}/changelog > ${_data}/changelog.gz
                   COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/data/varnel.6 > ${_data}/varnel.6.gz
                   DEPENDS ${_data}/changelog ${CMAKE_CURRENT_SOURCE_DIR}/data/varnel.6)
add_custom_target(varnel_docs ALL DEPENDS ${_data}/changelog.gz ${_data}/varnel.6.gz)
install(FILES data/copyright ${_data}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/varnel)
install(FILES ${_data}/varnel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_PACKAGE_NAME varnel)
set(CPACK_PACKAGE_VENDOR "Varnel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one browser game in windows of its own")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Varnel gives one browser game windows of its own instead of a browser\n"
       "tab. A skinned launcher shows the game's start page. Picking a server\n"
       "opens the game in a window with its own title bar, two sizes, a tray\n"
       "icon and hot keys.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARNEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VARNEL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides the libraries the program links: what it loads by name at run time. Qt's translations
# give the message boxes' buttons in Chinese, and every text of the windows needs a Chinese face.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-translations-l10n, fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
# Chinese input in the pages: Qt 6 reaches fcitx5 only through its Qt 6 frontend; ibus through
# a plug-in that Qt ships itself. Natively on a Wayland session with Qt's Wayland plug-in,
# through the compositor's X server without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)

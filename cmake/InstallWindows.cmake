# What `cmake --install` puts in the program's folder on Windows, and the installer made of it
# (`cpack`, NSIS): the program, and beside it what Qt's deployment tool finds it needs: Qt's
# libraries and plug-ins, the browser engine's process, resources and locales, the translations.
# The program makes its desktop shortcut itself at its first start; the installer adds a
# Start-menu entry and an uninstaller.
include(GNUInstallDirs)

install(TARGETS varnel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
qt_generate_deploy_app_script(TARGET varnel FILENAME_VARIABLE _deploy
                              NO_UNSUPPORTED_PLATFORM_ERROR)
install(SCRIPT ${_deploy})
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME Varnel)
set(CPACK_PACKAGE_VENDOR "Varnel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "One browser game in windows of its own")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Varnel)
set(CPACK_PACKAGE_EXECUTABLES varnel Varnel) # the Start-menu entry
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_PACKAGE_NAME Varnel)
set(CPACK_NSIS_DISPLAY_NAME Varnel)
set(CPACK_NSIS_MUI_ICON ${VARNEL_ICON_FILE})
set(CPACK_NSIS_MUI_UNIICON ${VARNEL_ICON_FILE})
set(CPACK_NSIS_INSTALLED_ICON_NAME ${CMAKE_INSTALL_BINDIR}\\\\varnel.exe)
set(CPACK_NSIS_URL_INFO_ABOUT ${VARNEL_HOMEPAGE})
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
include(CPack)

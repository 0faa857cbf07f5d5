# What `cmake --install` lays out on Windows, and the installer made of it (`cpack`, NSIS).
#
# One folder holds the program and, beside it, Qt's DLLs, the compiler's runtime and, with the
# browser engine, QtWebEngineProcess.exe: Qt's deployment tool (windeployqt) puts the engine's
# process in the folder it deploys to, its resources in resources\ and its locales in
# translations\qtwebengine_locales\. Plug-ins go to plugins\, Qt's own Chinese texts to
# translations\. The qt.conf beside the program names each of those folders; Qt reads it for the
# program, and the engine's process, started from the same folder, reads the same file. The
# engine looks for its process under the library executables, the binaries and the program's
# folder, for its resources under the data folder's resources\, and for its locales under the
# translations: all of them here.
#
# The program makes its desktop shortcut itself at its first start; the installer adds a
# Start-menu entry and an uninstaller.
set(VARNEL_WINDOWS_PLUGINS_DIR plugins)
set(VARNEL_WINDOWS_TRANSLATIONS_DIR translations)
set(VARNEL_WINDOWS_QT_CONF ${CMAKE_BINARY_DIR}/generated/qt.conf)
file(WRITE ${VARNEL_WINDOWS_QT_CONF}
     "[Paths]\n"
     "Prefix = .\n"
     "Binaries = .\n"
     "Libraries = .\n"
     "LibraryExecutables = .\n"
     "Data = .\n"
     "Plugins = ${VARNEL_WINDOWS_PLUGINS_DIR}\n"
     "Translations = ${VARNEL_WINDOWS_TRANSLATIONS_DIR}\n")

# Qt's Chinese texts for its standard buttons: Qt's own file where its Windows build brings one,
# otherwise the same file of the host's Qt (the texts do not depend on the platform).
find_file(VARNEL_QT_CHINESE_TRANSLATION NAMES qtbase_zh_CN.qm qt_zh_CN.qm
          PATHS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}
                ${QT_HOST_PATH}/share/qt6/translations ${QT_HOST_PATH}/translations
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT VARNEL_QT_CHINESE_TRANSLATION)
  message(WARNING "No Qt translation for zh_CN found (qtbase_zh_CN.qm): the installed program's "
                  "message boxes will show Qt's English buttons")
endif()

# In the build folder, the same translations folder beside `target`, which reads them there.
function(varnel_qt_translations_beside target)
  if(VARNEL_QT_CHINESE_TRANSLATION)
    set(_folder $<TARGET_FILE_DIR:${target}>/${VARNEL_WINDOWS_TRANSLATIONS_DIR})
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${_folder}
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different
                               ${VARNEL_QT_CHINESE_TRANSLATION} ${_folder})
  endif()
endfunction()

# The compiler's runtime, beside the program: mingw's DLLs where the compiler has them; with
# MSVC, its redistributable DLLs (the universal CRT comes with Windows 10 and later).
set(VARNEL_COMPILER_RUNTIME_DLLS "")
if(MINGW)
  foreach(_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_dll}
                    OUTPUT_VARIABLE _found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${_found}" AND EXISTS "${_found}")
      list(APPEND VARNEL_COMPILER_RUNTIME_DLLS ${_found})
    endif()
  endforeach()
elseif(MSVC)
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_SKIP ON)
  set(CMAKE_INSTALL_UCRT_LIBRARIES OFF)
  include(InstallRequiredSystemLibraries)
  list(APPEND VARNEL_COMPILER_RUNTIME_DLLS ${CMAKE_INSTALL_SYSTEM_RUNTIME_LIBS})
endif()

# Qt's deployment tool, where this Qt has one (a Qt built for Windows on Windows does).
find_program(VARNEL_WINDEPLOYQT windeployqt HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}
             NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

# The program `target` installed with everything it needs to run, as the layout above has it.
function(varnel_install_windows_program target)
  install(TARGETS ${target} RUNTIME DESTINATION .)
  install(FILES ${VARNEL_WINDOWS_QT_CONF} DESTINATION .)
  install(FILES ${VARNEL_COMPILER_RUNTIME_DLLS} DESTINATION .)
  if(VARNEL_QT_CHINESE_TRANSLATION)
    install(FILES ${VARNEL_QT_CHINESE_TRANSLATION} DESTINATION ${VARNEL_WINDOWS_TRANSLATIONS_DIR})
  endif()
  if(VARNEL_WINDEPLOYQT)
    # --dir and --libdir the program's folder: the engine's process and its DLLs beside it.
    # (one script a configuration: Qt's deployment support is one a configuration)
    set(_script ${CMAKE_CURRENT_BINARY_DIR}/deploy-${target}-$<CONFIG>.cmake)
    file(GENERATE OUTPUT ${_script} CONTENT "
include(\"${QT_DEPLOY_SUPPORT}\")
set(__QT_DEPLOY_TOOL \"${VARNEL_WINDEPLOYQT}\")
qt6_deploy_runtime_dependencies(EXECUTABLE \"$<TARGET_FILE_NAME:${target}>\"
                                BIN_DIR . LIB_DIR . PLUGINS_DIR ${VARNEL_WINDOWS_PLUGINS_DIR})
")
    install(SCRIPT ${_script})
  else()
    # A Qt without its deployment tool (cross-built): its DLLs that the program links, and the
    # plug-ins that windows, their style and the program's pictures need.
    install(FILES $<TARGET_RUNTIME_DLLS:${target}> DESTINATION .)
    foreach(_plugin platforms:QWindowsIntegrationPlugin styles:QWindowsVistaStylePlugin
                    imageformats:QICOPlugin)
      string(REPLACE ":" ";" _plugin ${_plugin})
      list(GET _plugin 0 _kind)
      list(GET _plugin 1 _name)
      if(TARGET Qt6::${_name})
        install(FILES $<TARGET_FILE:Qt6::${_name}>
                DESTINATION ${VARNEL_WINDOWS_PLUGINS_DIR}/${_kind})
      endif()
    endforeach()
  endif()
endfunction()

# The installer of the program `target`: the layout above under Program Files, a Start-menu
# entry "Varnel" for the program, an uninstaller.
macro(varnel_windows_installer target)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  get_target_property(_varnel_exe ${target} OUTPUT_NAME)
  if(NOT _varnel_exe)
    set(_varnel_exe ${target})
  endif()
  set(CPACK_GENERATOR NSIS)
  set(CPACK_VERBATIM_VARIABLES ON) # the values below reach CPack as they are written here
  set(CPACK_PACKAGE_NAME Varnel)
  set(CPACK_PACKAGE_VENDOR "Varnel developers")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "One browser game in windows of its own")
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Varnel)
  set(CPACK_PACKAGE_EXECUTABLES ${_varnel_exe} Varnel) # the Start-menu entry
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
  set(CPACK_NSIS_PACKAGE_NAME Varnel)
  set(CPACK_NSIS_DISPLAY_NAME Varnel)
  set(CPACK_NSIS_MUI_ICON ${VARNEL_ICON_FILE})
  set(CPACK_NSIS_MUI_UNIICON ${VARNEL_ICON_FILE})
  set(CPACK_NSIS_INSTALLED_ICON_NAME ${_varnel_exe}.exe)
  set(CPACK_NSIS_URL_INFO_ABOUT ${VARNEL_HOMEPAGE})
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  # A 64-bit installer for the 64-bit program, where this NSIS has the stub for it (Debian's
  # does; NSIS's own Windows release has 32-bit stubs only, which need a 32-bit Windows layer).
  find_program(VARNEL_MAKENSIS makensis)
  get_filename_component(_varnel_nsis "${VARNEL_MAKENSIS}" DIRECTORY)
  find_file(VARNEL_NSIS_AMD64_STUB lzma-amd64-unicode
            PATHS /usr/share/nsis/Stubs ${_varnel_nsis}/Stubs ${_varnel_nsis}/../share/nsis/Stubs
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(VARNEL_NSIS_AMD64_STUB)
    set(CPACK_NSIS_DEFINES "Target amd64-unicode")
  endif()
  include(CPack)
endmacro()

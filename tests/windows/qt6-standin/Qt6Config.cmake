# A stand-in for a Qt 6 built for Windows, which this machine cannot have: the Windows build with
# its windows is configured against it, so that it gets past find_package and the install rules,
# and its sources are compiled syntax only against Debian's Qt headers, which serve every
# platform. Nothing built against it links.
set(Qt6_FOUND TRUE)
set(Qt6_VERSION 6.4.2)
set(QT_VERSION_MAJOR 6)
set(QT_VERSION_MINOR 4)
set(Qt6Core_VERSION_MAJOR 6)
set(Qt6Core_VERSION_MINOR 4)
set(Qt6Core_VERSION_PATCH 2)

set(_qt_headers /usr/include/x86_64-linux-gnu/qt6)
set(_qt_tools /usr/lib/qt6/libexec)
if(NOT EXISTS ${_qt_headers}/QtCore/qglobal.h)
  set(Qt6_FOUND FALSE)
  set(Qt6_NOT_FOUND_MESSAGE "Debian's Qt 6 headers are not in ${_qt_headers}")
  return()
endif()

# Every module's headers for every module: the headers of one include those of another.
set(_qt_modules Core Gui Widgets Network Quick QuickWidgets Qml WebEngineCore WebEngineWidgets
                WebChannel OpenGL Test)
set(_qt_includes ${_qt_headers})
foreach(_module IN LISTS _qt_modules)
  list(APPEND _qt_includes ${_qt_headers}/Qt${_module})
endforeach()
foreach(_module IN LISTS Qt6_FIND_COMPONENTS)
  if(NOT _module IN_LIST _qt_modules)
    set(Qt6_FOUND FALSE)
    set(Qt6_NOT_FOUND_MESSAGE "the stand-in has no module ${_module}")
    return()
  endif()
endforeach()
foreach(_module IN LISTS _qt_modules)
  if(TARGET Qt6::${_module})
    continue()
  endif()
  string(TOUPPER ${_module} _upper)
  add_library(Qt6::${_module} INTERFACE IMPORTED)
  set_target_properties(Qt6::${_module} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_qt_includes}"
    INTERFACE_COMPILE_DEFINITIONS "QT_${_upper}_LIB;UNICODE;_UNICODE"
    INTERFACE_QT_MAJOR_VERSION 6)
  set_property(TARGET Qt6::${_module} APPEND PROPERTY COMPATIBLE_INTERFACE_STRING
               QT_MAJOR_VERSION)
  set(Qt6${_module}_FOUND TRUE)
endforeach()

# The code generators run on this machine, as they would on any build machine.
foreach(_tool moc uic rcc)
  if(NOT TARGET Qt6::${_tool})
    add_executable(Qt6::${_tool} IMPORTED)
    set_target_properties(Qt6::${_tool} PROPERTIES IMPORTED_LOCATION ${_qt_tools}/${_tool})
  endif()
endforeach()

# The pictures go in through a resource file that rcc compiles.
function(qt_add_resources target name)
  cmake_parse_arguments(arg "" "PREFIX" "FILES" ${ARGN})
  set(_qrc ${CMAKE_CURRENT_BINARY_DIR}/${name}.qrc)
  set(_text "<RCC><qresource prefix=\"${arg_PREFIX}\">\n")
  foreach(_file IN LISTS arg_FILES)
    string(APPEND _text "<file>${CMAKE_CURRENT_SOURCE_DIR}/${_file}</file>\n")
  endforeach()
  file(WRITE ${_qrc} "${_text}</qresource></RCC>\n")
  target_sources(${target} PRIVATE ${_qrc})
  set_target_properties(${target} PROPERTIES AUTORCC ON)
endfunction()

# Qt's deployment script, in the form that Qt 6.4 takes.
function(qt_generate_deploy_app_script)
  cmake_parse_arguments(arg "NO_UNSUPPORTED_PLATFORM_ERROR" "TARGET;FILENAME_VARIABLE" "" ${ARGN})
  set(_script ${CMAKE_BINARY_DIR}/deploy_${arg_TARGET}.cmake)
  file(WRITE ${_script} "message(STATUS \"Qt's deployment of ${arg_TARGET} runs here\")\n")
  set(${arg_FILENAME_VARIABLE} ${_script} PARENT_SCOPE)
endfunction()

# The Windows build with its windows, checked on a machine without a Windows Qt: configured with
# mingw-w64 against a stand-in Qt package that points at Debian's Qt headers, it must get past
# find_package and the install rules, and every source that it selects must compile. The sources
# are CMake's own list for that build, so a new file is checked without anyone adding it here.
#   cmake -DSOURCE=<source folder> -DBINARY=<a folder for the build> -P QtSourcesCheck.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G Ninja -Wno-dev
          -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/mingw-w64.cmake -DVARNEL_WITH_QT=ON
          -DVARNEL_BUILD_TESTS=OFF -DQt6_DIR=${SOURCE}/tests/windows/qt6-standin
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the Windows build with its windows does not configure")
endif()

# Every object of every target: the program's modules, its own sources and the tools.
execute_process(COMMAND ninja -C ${BINARY} -t targets all OUTPUT_VARIABLE targets
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n:]+\\.obj:" objects "${targets}")
list(TRANSFORM objects REPLACE ":$" "")
list(LENGTH objects count)
string(REGEX MATCHALL "[A-Za-z]+Win\\.cpp\\.obj" windows_only "${objects}")
list(LENGTH windows_only windows_count)
if(count EQUAL 0 OR windows_count EQUAL 0)
  message(FATAL_ERROR "the Windows build selects no sources (${count}) or no Windows-only ones")
endif()
message(STATUS "compiling ${count} sources for Windows, ${windows_count} Windows-only: "
               "${windows_only}")

execute_process(COMMAND ninja -C ${BINARY} -k 0 ${objects} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "a source of the Windows build does not compile")
endif()
message(STATUS "every source of the Windows build compiles")

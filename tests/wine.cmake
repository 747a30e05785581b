# Tests of a build for Windows, under Wine. One wine server is kept for the
# whole run (each program would otherwise start one of its own, which costs
# seconds); it ends after the last test, or a minute after the last program
# if the run is cut short. The first start makes the build's Wine prefix.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "Tests of a build for Windows need Wine (Debian's wine and wine64)")
endif()
find_program(WINESERVER_PROGRAM wineserver REQUIRED)

set(wine_env ${CMAKE_COMMAND} -E env ${WINE_ENVIRONMENT})
# The server, and the system's processes that the first program starts
# beside it, outlive the command that starts them: their streams go nowhere,
# or CTest would wait for them.
add_test(NAME wine.start
         COMMAND sh -c "{ '${WINESERVER_PROGRAM}' -w && '${WINESERVER_PROGRAM}' -p60 && '${WINE_PROGRAM}' cmd /c exit; } </dev/null >/dev/null 2>&1"
)
add_test(NAME wine.stop COMMAND ${wine_env} ${WINESERVER_PROGRAM} -k)
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${WINE_ENVIRONMENT}")
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)

# The end-to-end tests, built for the host in a project of their own, run
# the .exe files through Wine.
include(ExternalProject)
set(host_dir ${CMAKE_BINARY_DIR}/e2e-host)
ExternalProject_Add(e2e_host
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/e2e
  BINARY_DIR ${host_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Debug
             -DE2E_TOOL_DIR=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
             -DE2E_LAUNCHER=${WINE_PROGRAM}
             -DE2E_TOOL_SUFFIX=.exe
             -DE2E_WINDOWS=ON
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
)
file(GLOB e2e_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/*_test.cpp)
foreach(source ${e2e_sources})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "_test$" "" name ${name})
  add_test(NAME e2e.${name} COMMAND ${host_dir}/${name}_e2e_test)
  set_tests_properties(e2e.${name} PROPERTIES FIXTURES_REQUIRED wine
                                              ENVIRONMENT "${WINE_ENVIRONMENT}")
endforeach()

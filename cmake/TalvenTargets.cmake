# talven_library(NAME SOURCES... [DEPS targets...])
# One library per source folder; dependencies point downwards only.
function(talven_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# talven_test(NAME SOURCES... [DEPS targets...] [LABELS labels...] [RESOURCE_LOCK name])
# One GoogleTest executable; every case becomes its own CTest test.
function(talven_test name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TALVEN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    TALVEN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The program's texts are Chinese unless a test chooses otherwise, whatever the locale of
  # the machine running the tests (the locale need not be installed). A property of its own:
  # test discovery would split one ENVIRONMENT list into two properties.
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "LC_ALL=set:zh_CN.UTF-8")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# talven_roomy_interpreter(TARGET): the program (an engine that a self-contained packed
# program starts) names its loader in a field that a longer path fits in.
function(talven_roomy_interpreter target)
  if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    message(FATAL_ERROR "the roomy interpreter field names the x86-64 loader")
  endif()
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/RoomyInterpreter.c)
  target_link_options(${target} PRIVATE -Wl,--no-dynamic-linker)
endfunction()

# One library per folder: every .cpp below the folder except its tests/, testing/ and fuzz/
# belongs to it, so adding a source file needs no edit here.
function(vorn_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/(tests|testing|fuzz)/")
  if(NOT sources)
    # Headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# A program of the ThreadSanitizer build carries the build's report options.
function(vorn_sanitizer_defaults name)
  if(VORN_TSAN)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/TsanDefaults.cpp)
  endif()
endfunction()

# One test executable per library from every .cpp in a tests/ folder below it.
function(vorn_tests name)
  if(NOT VORN_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources INCLUDE REGEX "/tests/")
  list(FILTER sources EXCLUDE REGEX "/fuzz/")
  if(NOT sources)
    return()
  endif()
  # Every test program fails a test in which a fixture's secret reaches the console or a log.
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/engine/testing/SecretWatch.cpp)
  vorn_sanitizer_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vorn_engine GTest::gmock GTest::gtest
                                        GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# A benchmark program; ctest runs it briefly as a smoke check, never as a speed gate.
function(vorn_benchmark name source)
  if(NOT VORN_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  vorn_sanitizer_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  if(VORN_TESTS)
    add_test(NAME ${name}.smoke COMMAND ${name} --benchmark_min_time=0.001)
    set_tests_properties(${name}.smoke PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# A libFuzzer target from one source in a fuzz/ folder, built only with clang (the engine is
# part of its runtime). The same harness also runs over its committed corpus as an ordinary
# test in every build, so the corpus cases need no fuzzer.
function(vorn_fuzzer name source)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

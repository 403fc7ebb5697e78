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
  # The library's fuzz harnesses also run over their committed inputs as ordinary tests.
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus)
    target_compile_definitions(${name} PRIVATE
      VORN_FUZZ_CORPUS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus")
  endif()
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

# A libFuzzer target from one source in a fuzz/ folder (fuzz/<what>_fuzz.cpp, its inputs in
# fuzz/corpus/<what>/), built only with clang (the engine is part of its runtime). The same
# harness also runs over its committed corpus as an ordinary test in every build, so the corpus
# cases need no fuzzer; here the target itself only runs over the corpus once, as a smoke
# check. Every target is listed in fuzzers.txt of the build folder for scripts/fuzz.sh, and
# the vorn_fuzzers target builds them all.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "")
  add_custom_target(vorn_fuzzers)
  if(VORN_TSAN)
    # The report options, compiled without the fuzzer's instrumentation: the sanitizer calls
    # them before it is ready to trace an instrumented function.
    add_library(vorn_fuzz_tsan_defaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/TsanDefaults.cpp)
  endif()
endif()
function(vorn_fuzzer name source)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  if(VORN_TSAN)
    target_link_libraries(${name} PRIVATE vorn_fuzz_tsan_defaults)
  endif()
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  add_dependencies(vorn_fuzzers ${name})
  get_filename_component(stem ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" what ${stem})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${what})
  file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt
       "${name} ${CMAKE_CURRENT_BINARY_DIR}/${name} ${corpus}\n")
  if(VORN_TESTS)
    add_test(NAME ${name}.corpus COMMAND ${name} -runs=0 ${corpus})
    set_tests_properties(${name}.corpus PROPERTIES TIMEOUT 300)
  endif()
endfunction()

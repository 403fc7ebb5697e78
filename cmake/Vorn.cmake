include(GNUInstallDirs)
# The installed headers keep the paths the sources include them by ("engine/core/Result.h"),
# below a folder of their own: a project includes them as <vorn/engine/core/Result.h>, and
# the headers' includes of each other find them from include/vorn.
set(VORN_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/vorn)
set(VORN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/vorn)

# One library per folder: every .cpp below the folder except its tests/, testing/ and fuzz/
# belongs to it, so adding a source file needs no edit here. SKIP names parts of the folder
# (a subfolder, or a file's path without its suffix) that this build leaves out.
function(vorn_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SKIP" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  vorn_library_files(sources ${ARG_SKIP})
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    # Headers only so far.
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  vorn_library_files(headers ${ARG_SKIP})
  vorn_install(${name} HEADERS ${headers})
endfunction()

# Drops from the list the files of tests, test helpers, fuzz harnesses and skipped parts
# (by their paths in the folder, so the folders above it may be named anything).
function(vorn_library_files list)
  set(kept)
  foreach(file IN LISTS ${list})
    file(RELATIVE_PATH path ${CMAKE_CURRENT_SOURCE_DIR} ${file})
    if(path MATCHES "(^|/)(tests|testing|fuzz)/")
      continue()
    endif()
    set(skipped FALSE)
    foreach(skip IN LISTS ARGN)
      if(path MATCHES "^${skip}[/.]")
        set(skipped TRUE)
      endif()
    endforeach()
    if(NOT skipped)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${list} ${kept} PARENT_SCOPE)
endfunction()

# Installs a library as vorn::<name without "vorn_"> with its headers: HEADERS at their paths
# in the source tree, GENERATED_HEADERS at theirs below the folder's build folder, both below
# VORN_INSTALL_INCLUDEDIR.
function(vorn_install name)
  cmake_parse_arguments(ARG "" "" "HEADERS;GENERATED_HEADERS" ${ARGN})
  target_include_directories(
    ${name} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
                      $<INSTALL_INTERFACE:${VORN_INSTALL_INCLUDEDIR}>)
  string(REGEX REPLACE "^vorn_" "" exportName ${name})
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${exportName})
  # A program linking an installed library of a sanitizer build needs the sanitizer's runtime.
  target_link_options(${name} INTERFACE "$<INSTALL_INTERFACE:${VORN_SANITIZER_LINK_OPTIONS}>")
  install(TARGETS ${name} EXPORT vornTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    # The build folder's archives are thin (they name its object files); the installed one
    # holds the objects themselves.
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")
    install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DAR=${CMAKE_AR}\"
                    \"-DTHIN=$<TARGET_FILE:${name}>\"
                    \"-DOUT=${installed}/$<TARGET_FILE_NAME:${name}>\"
                    -P \"${PROJECT_SOURCE_DIR}/cmake/FullArchive.cmake\"
                  COMMAND_ERROR_IS_FATAL ANY)")
  endif()
  vorn_install_headers(${PROJECT_SOURCE_DIR} ${ARG_HEADERS})
  vorn_install_headers(${CMAKE_CURRENT_BINARY_DIR} ${ARG_GENERATED_HEADERS})
endfunction()

function(vorn_install_headers root)
  foreach(header IN LISTS ARGN)
    file(RELATIVE_PATH path ${root} ${header})
    get_filename_component(folder ${path} DIRECTORY)
    install(FILES ${header} DESTINATION ${VORN_INSTALL_INCLUDEDIR}/${folder})
  endforeach()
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

# A benchmark program; ctest runs it briefly as a smoke check, never as a speed gate. The smoke
# run has VORN_BENCH_SMOKE set, by which a benchmark of fixed sizes takes a small one.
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
    set_tests_properties(${name}.smoke PROPERTIES TIMEOUT 300 ENVIRONMENT VORN_BENCH_SMOKE=1)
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

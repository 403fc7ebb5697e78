# The install test (cmake -P): installs the build folder BUILD_DIR into a prefix below
# WORK_DIR, then configures, builds and runs the project in CONSUMER_DIR against it with the
# build's compiler (CXX, through LAUNCHER when set) and generator. The prefix and the
# consumer's build folder stay for the next run, which copies, configures and links only what
# changed since: the prefix holds a copy of every library (a gigabyte in a sanitizer build),
# and copying it all again, then linking the consumer from a cold cache, took most of the
# test's time on a busy machine. Whatever the install did not write this time is removed from
# the prefix, so the consumer never builds on a header or library an earlier install left.
set(prefix ${WORK_DIR}/prefix)
set(build ${WORK_DIR}/build)

function(step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed)
    string(REGEX REPLACE "-- (Installing|Up-to-date): [^\n]*\n" "" out "${out}")
    message(FATAL_ERROR "install test: ${what} failed:\n${out}")
  endif()
endfunction()

step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})
file(STRINGS ${BUILD_DIR}/install_manifest.txt installed)
file(GLOB_RECURSE left LIST_DIRECTORIES false ${prefix}/*)
list(REMOVE_ITEM left ${installed})
if(left)
  file(REMOVE ${left})
endif()
step("configuring the consumer"
     ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${build} -G ${GENERATOR}
     -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_CXX_COMPILER=${CXX}
     -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_PREFIX_PATH=${prefix}
     -DVORN_PREFIX=${prefix}
     # The program needs no debug information, and its link goes faster without.
     -DCMAKE_EXE_LINKER_FLAGS=-Wl,--strip-debug)
step("building the consumer" ${CMAKE_COMMAND} --build ${build})
step("running the consumer" ${build}/vorn_consumer)

# The install test (cmake -P): installs the build folder BUILD_DIR into a fresh prefix below
# WORK_DIR, then configures, builds and runs the project in CONSUMER_DIR against it with the
# build's compiler (CXX, through LAUNCHER when set) and generator. The prefix goes again at
# the end, passed or not: it holds a copy of every library (a gigabyte in a sanitizer build);
# the consumer's build folder stays when the test failed.
set(prefix ${WORK_DIR}/prefix)
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

function(step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed)
    file(REMOVE_RECURSE ${prefix})
    string(REGEX REPLACE "-- (Installing|Up-to-date): [^\n]*\n" "" out "${out}")
    message(FATAL_ERROR "install test: ${what} failed:\n${out}")
  endif()
endfunction()

step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})
step("configuring the consumer"
     ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${build} -G ${GENERATOR}
     -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_CXX_COMPILER=${CXX}
     -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_PREFIX_PATH=${prefix}
     -DVORN_PREFIX=${prefix}
     # The program needs no debug information, and its link goes faster without.
     -DCMAKE_EXE_LINKER_FLAGS=-Wl,--strip-debug)
step("building the consumer" ${CMAKE_COMMAND} --build ${build})
step("running the consumer" ${build}/vorn_consumer)
file(REMOVE_RECURSE ${WORK_DIR})

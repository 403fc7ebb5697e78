# The installed tree: the libraries as imported targets vorn::engine, vorn::runtime, ...,
# vorn::chat_sdk (vorn_library and vorn_install put them in the export set), their headers below
# include/vorn, and the package configuration a project's find_package(vorn) reads.
include(CMakePackageConfigHelpers)

install(EXPORT vornTargets NAMESPACE vorn:: DESTINATION ${VORN_INSTALL_CMAKEDIR})
# The parts a build of the libraries alone may have left out, for the configuration to tell.
foreach(part IN ITEMS "ZIP_ARCHIVES;LIBZIP" "STACK_SOURCE_LINES;LIBDW" "UI_PICTURES;CAIRO")
  list(GET part 0 name)
  list(GET part 1 module)
  if(${module}_FOUND)
    set(VORN_${name} TRUE)
  else()
    set(VORN_${name} FALSE)
  endif()
endforeach()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vornConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/vornConfig.cmake
                              INSTALL_DESTINATION ${VORN_INSTALL_CMAKEDIR})
# A new major version is a new interface: find_package(vorn 1.0) takes any 1.x from 1.0 on.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vornConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vornConfig.cmake ${PROJECT_BINARY_DIR}/vornConfigVersion.cmake
        DESTINATION ${VORN_INSTALL_CMAKEDIR})

# A small project against this build folder's installed tree: it must configure with
# find_package(vorn 1.0), build with the <vorn/...> includes and run.
if(VORN_TESTS)
  add_test(NAME vorn_install.consumer
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                   -DWORK_DIR=${PROJECT_BINARY_DIR}/install-consumer
                   -DCONSUMER_DIR=${PROJECT_SOURCE_DIR}/cmake/consumer
                   -DGENERATOR=${CMAKE_GENERATOR} -DCXX=${CMAKE_CXX_COMPILER}
                   -DLAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER} -DCONFIG=$<CONFIG>
                   -P ${PROJECT_SOURCE_DIR}/cmake/consumer/Run.cmake)
  set_tests_properties(vorn_install.consumer PROPERTIES TIMEOUT 300)
endif()

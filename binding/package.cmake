# The installed CMake package: find_package(Velto) gives the targets
# Velto::velto, Velto::velto-cairo, Velto::velto-xft and Velto::velto-x.
include(CMakePackageConfigHelpers)
set(VELTO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velto)
configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/VeltoConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VeltoConfig.cmake
  INSTALL_DESTINATION ${VELTO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VeltoConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(EXPORT VeltoTargets NAMESPACE Velto:: DESTINATION ${VELTO_CMAKE_DIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VeltoConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/VeltoConfigVersion.cmake DESTINATION ${VELTO_CMAKE_DIR})

# SPDX-License-Identifier: MIT
# The installed CMake package: find_package(Velto) gives the targets
# Velto::velto, Velto::velto-cairo, Velto::velto-xft and Velto::velto-x.
include(CMakePackageConfigHelpers)

# The pkg-config targets the libraries link (PkgConfig::GLIB, ...), with
# the modules each was made from, for the config file to make them again.
set(VELTO_PKG_DEPS)
set(seen)
foreach(t velto velto-cairo velto-xft velto-x)
  get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
  foreach(l ${links})
    if(l MATCHES "^PkgConfig::(.+)$" AND NOT CMAKE_MATCH_1 IN_LIST seen)
      set(p ${CMAKE_MATCH_1})
      list(APPEND seen ${p})
      set(modules ${__pkg_config_arguments_${p}})
      list(REMOVE_ITEM modules REQUIRED QUIET IMPORTED_TARGET GLOBAL NO_CMAKE_PATH
           NO_CMAKE_ENVIRONMENT_PATH)
      if(NOT modules)
        message(FATAL_ERROR "No pkg-config modules known for PkgConfig::${p}")
      endif()
      list(JOIN modules " " modules)
      string(APPEND VELTO_PKG_DEPS "  \"${p} ${modules}\"\n")
    endif()
  endforeach()
endforeach()
set(VELTO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velto)
configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/VeltoConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VeltoConfig.cmake
  INSTALL_DESTINATION ${VELTO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VeltoConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(EXPORT VeltoTargets NAMESPACE Velto:: DESTINATION ${VELTO_CMAKE_DIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VeltoConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/VeltoConfigVersion.cmake DESTINATION ${VELTO_CMAKE_DIR})

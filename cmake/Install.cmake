# What an installation holds for a program that uses the filter: the library,
# its header, a pkg-config file and a CMake package (find_package(pfsfilter)
# gives the imported target pfsfilter::pfsfilter).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PFS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pfsfilter)
install(TARGETS pfsfilter EXPORT pfsfilterTargets
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/pfsfilter.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT pfsfilterTargets NAMESPACE pfsfilter:: DESTINATION ${PFS_CMAKE_DIR})

configure_package_config_file(cmake/pfsfilterConfig.cmake.in
  ${PROJECT_BINARY_DIR}/pfsfilterConfig.cmake INSTALL_DESTINATION ${PFS_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pfsfilterConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/pfsfilterConfig.cmake
  ${PROJECT_BINARY_DIR}/pfsfilterConfigVersion.cmake DESTINATION ${PFS_CMAKE_DIR})

# pfs_pkg_config(NAME DESCRIPTION LIBRARY [REQUIRED...]): NAME.pc for
# -lLIBRARY, whose users need the pkg-config modules REQUIRED too. Its paths
# are relative to where it lies, so that --prefix at install time holds too.
function(pfs_pkg_config name description library)
  file(RELATIVE_PATH PC_UP /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
  string(REGEX REPLACE "/$" "" PC_UP "${PC_UP}")
  set(PC_NAME ${name})
  set(PC_DESCRIPTION ${description})
  set(PC_LIBRARY ${library})
  set(PC_REQUIRES "")
  if(ARGN)
    list(JOIN ARGN ", " required)
    set(PC_REQUIRES "\nRequires: ${required}")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/library.pc.in ${PROJECT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
pfs_pkg_config(pfsfilter "Filter for PFS-family word-processor documents" pfsfilter)

# What differs when the filter is built as a Windows DLL.
if(WIN32)
  # The DLL beside the programs that load it, where Windows looks first.
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    # Every test program runs under Wine, in a prefix of this build tree's own.
    # Its name ends in the Wine architecture that the programs need.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(PFS_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix-win64)
    else()
      set(PFS_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/wine.sh ${PFS_WINE_PREFIX} run)
  endif()
  # The C runtime's gmtime_r, as on POSIX systems.
  add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS=200112L)
endif()

# pfs_filter_targets(LIBRARY OBJECTS INTERNAL): the filter's own sources
# (OBJECTS), and the tests that link them through INTERNAL, declare the entry
# points for export; a host's declare them for import. The Windows DLL is
# named pfsfilter.dll and carries the C and C++ runtimes inside.
function(pfs_filter_targets library objects internal)
  target_compile_definitions(${objects} PRIVATE PFS_BUILDING_FILTER)
  target_compile_definitions(${internal} INTERFACE PFS_BUILDING_FILTER)
  if(WIN32)
    set_target_properties(${library} PROPERTIES PREFIX "")
    target_link_options(${library} PRIVATE -static)
  endif()
endfunction()

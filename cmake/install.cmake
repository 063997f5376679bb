# `cmake --install` gives the library, its headers, a CMake package and a pkg-config file. The stand-in media library
# is no product, so it comes only when asked for, with `--component standin`.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME library)
set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/SorvanRTC)

install(TARGETS SORVANRTC EXPORT SorvanRTC LIBRARY INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/sorvan TYPE INCLUDE)
install(TARGETS SorvanRTCEngine LIBRARY COMPONENT standin EXCLUDE_FROM_ALL)

# An application links none of the library's dependencies, so the package is nothing but the target.
install(EXPORT SorvanRTC NAMESPACE SorvanRTC:: FILE SorvanRTCConfig.cmake DESTINATION ${package_folder})
write_basic_package_version_file(SorvanRTCConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/SorvanRTCConfigVersion.cmake DESTINATION ${package_folder})

# Its paths start from the file itself, so that they hold under any prefix.
cmake_path(RELATIVE_PATH CMAKE_INSTALL_FULL_INCLUDEDIR BASE_DIRECTORY ${CMAKE_INSTALL_FULL_LIBDIR}
           OUTPUT_VARIABLE headers_from_library)
configure_file(cmake/sorvanrtc.pc.in sorvanrtc.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/sorvanrtc.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

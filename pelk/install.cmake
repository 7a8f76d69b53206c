# cmake --install puts the library, its public headers, a CMake package
# (find_package(pelk) gives pelk::pelk) and a pkg-config file "pelk.pc" under
# the prefix.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PELK_VERSION 0.2.0)
set(PELK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pelk)

install(TARGETS pelk EXPORT pelkTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The public headers keep their folders; the forwarding headers of the
# earlier flat names lie beside pelk.h.
foreach(header ${PELK_PUBLIC_HEADERS})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_LIST_DIR}/include ${header})
    get_filename_component(dir ${rel} DIRECTORY)
    install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${dir})
endforeach()
install(FILES ${PELK_COMPAT_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pelk)
install(EXPORT pelkTargets NAMESPACE pelk:: DESTINATION ${PELK_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/pelkConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/pelkConfig.cmake
    INSTALL_DESTINATION ${PELK_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/pelkConfigVersion.cmake
    VERSION ${PELK_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pelkConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/pelkConfigVersion.cmake
        DESTINATION ${PELK_CMAKE_DIR})

# The prefix is found from where the file lies, so the package can be installed
# anywhere (cmake --install --prefix) and still be found.
file(RELATIVE_PATH PELK_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/pelk.pc.in ${CMAKE_CURRENT_BINARY_DIR}/pelk.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pelk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# cmake --install: the libraries, the public headers under include/zarn/, the CMake package
# (Zarn::engine, Zarn::shell, Zarn::shell_own_winmain and zarn_add_program) and zarn.pc.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(zarn_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/zarn)
set(zarn_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Zarn)
set(zarn_libraries zarn_host zarn_win32 zarn_pixels zarn_gdi zarn_ddraw zarn_ole zarn_dinput
                   zarn_dsound zarn_platform zarn_entry zarn_engine_image zarn_engine_display
                   zarn_engine_input zarn_engine_sprite zarn_engine_map zarn_engine_sound
                   zarn_engine zarn_shell zarn_winmain zarn_game_common zarn_program_own_winmain
                   zarn_program)
install(TARGETS ${zarn_libraries} EXPORT ZarnTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${zarn_include_dir})
install(EXPORT ZarnTargets NAMESPACE Zarn:: DESTINATION ${zarn_package_dir})

# The headers keep the folders the sources include them by ("display/ZarnScreen.h",
# "platform/ddraw.h", "shell.h", "GameScreen.h").
install(DIRECTORY ${Zarn_SOURCE_DIR}/engine/ DESTINATION ${zarn_include_dir}
        FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${Zarn_SOURCE_DIR}/platform/include/platform DESTINATION ${zarn_include_dir}
        FILES_MATCHING PATTERN "*.h")
install(FILES ${Zarn_SOURCE_DIR}/shell/shell.h DESTINATION ${zarn_include_dir})
install(DIRECTORY ${Zarn_SOURCE_DIR}/programs/common/ DESTINATION ${zarn_include_dir}
        FILES_MATCHING PATTERN "*.h")

configure_package_config_file(${Zarn_SOURCE_DIR}/cmake/ZarnConfig.cmake.in
                              ${Zarn_BINARY_DIR}/ZarnConfig.cmake
                              INSTALL_DESTINATION ${zarn_package_dir})
write_basic_package_version_file(${Zarn_BINARY_DIR}/ZarnConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${Zarn_BINARY_DIR}/ZarnConfig.cmake ${Zarn_BINARY_DIR}/ZarnConfigVersion.cmake
              ${Zarn_SOURCE_DIR}/cmake/ZarnProgram.cmake
        DESTINATION ${zarn_package_dir})

# pkg-config: static libraries, so the dependencies are needed at link time (Requires, not
# Requires.private). A program with its own WinMain uses the same line: its WinMain is found
# first, so the linker never takes the standard one out of libzarn_winmain.a.
# The prefix is found from the file's own place, so that `cmake --install --prefix` anywhere
# gives a file that holds.
file(RELATIVE_PATH zarn_pc_prefix /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
configure_file(${Zarn_SOURCE_DIR}/cmake/zarn.pc.in ${Zarn_BINARY_DIR}/zarn.pc @ONLY)
install(FILES ${Zarn_BINARY_DIR}/zarn.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# 64-bit ARM Linux with Debian's cross toolchain (crossbuild-essential-arm64). The C and C++
# libraries are the toolchain's own; every other library and its headers come from Debian's
# arm64 packages unpacked into ZARN_SYSROOT (scripts/cross-test.sh makes it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

if(NOT ZARN_SYSROOT)
  set(ZARN_SYSROOT $ENV{ZARN_SYSROOT})
endif()
if(NOT ZARN_SYSROOT)
  message(FATAL_ERROR "set ZARN_SYSROOT to the unpacked arm64 packages")
endif()
# try_compile projects see the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZARN_SYSROOT)

set(CMAKE_FIND_ROOT_PATH ${ZARN_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(ENV{PKG_CONFIG_SYSROOT_DIR} ${ZARN_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    "${ZARN_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${ZARN_SYSROOT}/usr/share/pkgconfig")

# Headers of the multiarch folder (jconfig.h, ...), and the libraries' own dependencies at
# link time. g++ 12 for aarch64 takes short vector inserts inlined from libstdc++ for overruns
# (-Wstringop-overflow, -Wstringop-overread, -Warray-bounds), false findings in plain test
# code; the x86-64 builds, g++ and clang, keep these warnings.
set(arch_libs ${ZARN_SYSROOT}/usr/lib/aarch64-linux-gnu)
# libpulse finds its common part through its run path, which names the host's folder.
set(lib_path ${arch_libs}:${arch_libs}/pulseaudio:${ZARN_SYSROOT}/lib/aarch64-linux-gnu)
set(CMAKE_C_FLAGS_INIT "-isystem ${ZARN_SYSROOT}/usr/include/aarch64-linux-gnu")
set(CMAKE_CXX_FLAGS_INIT "-isystem ${ZARN_SYSROOT}/usr/include/aarch64-linux-gnu")
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-L${arch_libs} -Wl,-rpath-link,${lib_path}")

# Programs run under qemu-user: the loader and the C libraries are the toolchain's, the rest
# the sysroot's. One command, so that a test can start a program through it as well.
set(run ${ZARN_SYSROOT}/run-arm64)
file(CONFIGURE OUTPUT ${run} @ONLY CONTENT "#!/bin/sh
exec qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH=${lib_path} \"$@\"
")
file(CHMOD ${run} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${run})

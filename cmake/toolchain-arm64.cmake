# Cross-building for 64-bit ARM with Debian's cross toolchain (crossbuild-essential-arm64)
# and the arm64 development packages installed side by side with the native ones
# (multiarch). tools/cross-arm64.sh sets up such a system in a chroot and uses this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_ASM_COMPILER ${triplet}-gcc)
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})
# Headers and libraries of the target come from the multiarch folders of the same /usr.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(PKG_CONFIG_EXECUTABLE ${triplet}-pkg-config CACHE FILEPATH "pkg-config for the target")
# Built programs (tests, play scripts through CTest) run in the user-mode emulator; no
# kernel registration is needed.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 CACHE FILEPATH "Runs the target's programs")
# CPack would take the build machine's architecture from dpkg.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)

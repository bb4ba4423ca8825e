# Cross build for Linux on 64-bit ARM (Debian's arm64) with Debian's cross compiler.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(NATIVES_LINUX_TRIPLET aarch64-linux-gnu)
set(NATIVES_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCrossToolchain.cmake)

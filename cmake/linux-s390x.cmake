# Cross build for Linux on IBM Z (Debian's s390x, big-endian) with Debian's cross compiler.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(NATIVES_LINUX_TRIPLET s390x-linux-gnu)
set(NATIVES_DEBIAN_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCrossToolchain.cmake)

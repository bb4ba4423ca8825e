# Cross build for 32-bit Windows (x86) with Debian's mingw-w64, for 32-bit Java VMs.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(NATIVES_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)

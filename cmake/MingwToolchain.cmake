# What both Windows toolchain files share: Debian's mingw-w64 posix-thread compilers for
# NATIVES_MINGW_TRIPLET (GoogleTest and the tests' fake JNIEnv use std::mutex and std::thread,
# which the win32-thread variant lacks). Programs such as javac come from the build machine.
set(CMAKE_SYSTEM_NAME Windows)

# Without the cross compilers CMake would only say that the compiler is "not a full path and was
# not found in the PATH": name the command that installs them instead.
find_program(NATIVES_MINGW_CXX ${NATIVES_MINGW_TRIPLET}-g++-posix)
if(NOT NATIVES_MINGW_CXX)
  message(FATAL_ERROR "${NATIVES_MINGW_TRIPLET}-g++-posix is not installed: tools/install-deps "
    "windows installs the Windows cross compilers and everything else the Windows builds need.")
endif()

set(CMAKE_C_COMPILER ${NATIVES_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NATIVES_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NATIVES_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NATIVES_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

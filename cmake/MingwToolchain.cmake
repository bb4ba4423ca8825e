# What both Windows toolchain files share: Debian's mingw-w64 posix-thread compilers for
# NATIVES_MINGW_TRIPLET (GoogleTest and the tests' fake JNIEnv use std::mutex and std::thread,
# which the win32-thread variant lacks). Programs such as javac come from the build machine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${NATIVES_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NATIVES_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NATIVES_MINGW_TRIPLET}-windres)

# GCC for Windows aligns the stack to 16 bytes only, yet spills 32-byte (AVX) vectors with
# aligned moves, which fault on half of the frames. The assembler turns every aligned vector move
# into an unaligned one, which costs nothing on aligned data. NATIVES_UNALIGNED_VECTOR_MOVES
# tells the code that the flag is in force: where CMAKE_CXX_FLAGS is set to something else, both
# go, and the code keeps to 16-byte vectors.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move -DNATIVES_UNALIGNED_VECTOR_MOVES=1")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move -DNATIVES_UNALIGNED_VECTOR_MOVES=1")

set(CMAKE_FIND_ROOT_PATH /usr/${NATIVES_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The libcrypto of the Windows build: static, for the target, as tools/openssl-mingw builds it
# from Debian's openssl source package (Debian packages no OpenSSL for mingw-w64). Name its
# directory with -DNATIVES_OPENSSL_MINGW=DIR; logincipher's find_package(OpenSSL) then finds it.
set(NATIVES_OPENSSL_MINGW "" CACHE PATH
  "Static OpenSSL for this Windows target (include/, lib/libcrypto.a), from tools/openssl-mingw")
if(NATIVES_OPENSSL_MINGW)
  set(OPENSSL_ROOT_DIR "${NATIVES_OPENSSL_MINGW}")
  # The toolchain searches the mingw-w64 root only; this directory is a second root.
  list(APPEND CMAKE_FIND_ROOT_PATH "${NATIVES_OPENSSL_MINGW}")
endif()
set(OPENSSL_USE_STATIC_LIBS TRUE)

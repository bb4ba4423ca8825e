# The libcrypto of the Windows build: static, for the target, as tools/openssl-mingw builds it
# from Debian's openssl source package (Debian packages no OpenSSL for mingw-w64). Name its
# directory with -DNATIVES_OPENSSL_MINGW=DIR; without it, configuring runs tools/openssl-mingw
# (which reuses its cache). logincipher's find_package(OpenSSL) then finds it.
set(NATIVES_OPENSSL_MINGW "" CACHE PATH
  "Static OpenSSL for this Windows target (include/, lib/libcrypto.a), from tools/openssl-mingw")
if(NOT NATIVES_OPENSSL_MINGW)
  string(REGEX MATCH "^[^-]+" natives_mingw_arch "${NATIVES_MINGW_TRIPLET}")
  message(STATUS "Static OpenSSL for ${natives_mingw_arch}: tools/openssl-mingw")
  execute_process(COMMAND "${PROJECT_SOURCE_DIR}/tools/openssl-mingw" "${natives_mingw_arch}"
    OUTPUT_VARIABLE natives_openssl_dir OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(NATIVES_OPENSSL_MINGW "${natives_openssl_dir}" CACHE PATH
    "Static OpenSSL for this Windows target (include/, lib/libcrypto.a), from tools/openssl-mingw"
    FORCE)
endif()
set(OPENSSL_ROOT_DIR "${NATIVES_OPENSSL_MINGW}")
# The toolchain searches the mingw-w64 root only; this directory is a second root.
list(APPEND CMAKE_FIND_ROOT_PATH "${NATIVES_OPENSSL_MINGW}")
set(OPENSSL_USE_STATIC_LIBS TRUE)

# The libcrypto of the Windows build: static, for the target, as tools/openssl-mingw builds it
# from Debian's openssl source package of the pinned version (Debian packages no OpenSSL for
# mingw-w64). Name its directory with -DNATIVES_OPENSSL_MINGW=DIR; without it, configuring runs
# tools/openssl-mingw (which reuses its cache without the network). tolvane_core's
# find_package(OpenSSL) then finds it. NATIVES_OPENSSL_VERSION and the other NATIVES_OPENSSL_*
# variables describe it for the zip's README and build record.
include_guard(GLOBAL)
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
# FindOpenSSL keeps what it found in the cache: when the directory changes (a new pin, another
# -DNATIVES_OPENSSL_MINGW), a build tree configured before would otherwise go on compiling
# against the old headers and linking the old libcrypto while recording the new version.
if(NOT "${NATIVES_OPENSSL_MINGW}" STREQUAL "${NATIVES_OPENSSL_MINGW_FOUND}")
  foreach(found IN ITEMS OPENSSL_INCLUDE_DIR LIB_EAY SSL_EAY OPENSSL_CRYPTO_LIBRARY
      OPENSSL_SSL_LIBRARY)
    unset(${found} CACHE)
  endforeach()
  set(NATIVES_OPENSSL_MINGW_FOUND "${NATIVES_OPENSSL_MINGW}" CACHE INTERNAL
    "The OpenSSL directory that FindOpenSSL's cache entries come from")
endif()
set(OPENSSL_ROOT_DIR "${NATIVES_OPENSSL_MINGW}")
# The toolchain searches the mingw-w64 root only; this directory is a second root.
list(APPEND CMAKE_FIND_ROOT_PATH "${NATIVES_OPENSSL_MINGW}")
set(OPENSSL_USE_STATIC_LIBS TRUE)
# The cache's path stays out of the DLLs' debug information.
add_compile_options("-ffile-prefix-map=${NATIVES_OPENSSL_MINGW}=openssl")

# What tools/openssl-mingw recorded (BUILD-INFO); a libcrypto from elsewhere gives its version
# only.
foreach(field IN ITEMS openssl_version debian_source_version dsc_sha256 configure compiler)
  string(TOUPPER "NATIVES_OPENSSL_${field}" variable)
  set(${variable} "unknown")
endforeach()
if(EXISTS "${NATIVES_OPENSSL_MINGW}/BUILD-INFO")
  file(STRINGS "${NATIVES_OPENSSL_MINGW}/BUILD-INFO" natives_openssl_record)
  foreach(line IN LISTS natives_openssl_record)
    if(line MATCHES "^([a-z_0-9]+)=(.*)$")
      string(TOUPPER "NATIVES_OPENSSL_${CMAKE_MATCH_1}" variable)
      set(${variable} "${CMAKE_MATCH_2}")
    endif()
  endforeach()
else()
  file(STRINGS "${NATIVES_OPENSSL_MINGW}/include/openssl/opensslv.h" natives_openssl_line
    REGEX "^# *define +OPENSSL_FULL_VERSION_STR +\"")
  if(natives_openssl_line MATCHES "\"([^\"]+)\"")
    set(NATIVES_OPENSSL_OPENSSL_VERSION "${CMAKE_MATCH_1}")
  endif()
endif()
set(NATIVES_OPENSSL_VERSION "${NATIVES_OPENSSL_OPENSSL_VERSION}")

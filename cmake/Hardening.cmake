# Debian's hardening defaults for every target defined after this point.
#
# Linux (ELF): a stack protector on every function with arrays or addresses of locals, stack
# clash protection, the processor's control-flow protection (NATIVES_CONTROL_FLOW: CET on x86,
# branch protection, BTI and PAC, on aarch64; s390x has none), fortified libc calls in optimized
# builds that no sanitizer instruments (level 3 where the compiler has
# __builtin_dynamic_object_size), and full RELRO, immediate binding and a stack that is not
# executable.
#
# Windows (PE, cross built with mingw-w64): the same stack protector and fortified C library
# calls (level 2: mingw-w64's headers have no level 3), address space layout randomization (with
# 64-bit entropy for x64) and data execution prevention. The runtime of both, GCC's libssp, is
# linked in statically like the rest of the compiler's runtime (-static): no DLL of it is needed.
# It seeds the stack guard at load time with CryptGenRandom, from ADVAPI32.
#
# cmake/CheckHardening.cmake checks the linked binaries for them.
if(WIN32)
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong LINKER:--dynamicbase LINKER:--nxcompat)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(LINKER:--high-entropy-va)
  endif()
else()
  add_compile_options(-fstack-protector-strong -fstack-clash-protection)
  add_link_options(LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
  # Each flag exists only for its processor: GCC rejects the others' ("not supported for this
  # target"). A processor not named here builds without, and the check says so.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
    set(NATIVES_CONTROL_FLOW cet)
    add_compile_options(-fcf-protection)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(NATIVES_CONTROL_FLOW branch-protection)
    add_compile_options(-mbranch-protection=standard)
  else()
    set(NATIVES_CONTROL_FLOW none)
  endif()
endif()

# _FORTIFY_SOURCE needs the optimizer, and hides calls from the sanitizers' interceptors.
set(NATIVES_FORTIFY_LEVEL 0)
if(WIN32)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(NATIVES_FORTIFY_LEVEL 2)
    add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  endif()
elseif(NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND NATIVES_SANITIZE STREQUAL ""
       AND NOT NATIVES_FUZZ)
  include(CheckCXXSourceCompiles)
  check_cxx_source_compiles([[
    #if !defined(__has_builtin) || !__has_builtin(__builtin_dynamic_object_size)
    #error no dynamic object size
    #endif
    int main() { return 0; }]] NATIVES_HAVE_DYNAMIC_OBJECT_SIZE)
  if(NATIVES_HAVE_DYNAMIC_OBJECT_SIZE)
    set(NATIVES_FORTIFY_LEVEL 3)
  else()
    set(NATIVES_FORTIFY_LEVEL 2)
  endif()
  # -U first: some compilers (Ubuntu's) define a level of their own.
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${NATIVES_FORTIFY_LEVEL})
endif()

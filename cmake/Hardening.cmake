# Debian's hardening defaults for every target defined after this point.
#
# Linux (ELF): a stack protector on every function with arrays or addresses of locals, stack
# clash protection, control-flow protection (CET), fortified libc calls in optimized builds that
# no sanitizer instruments (level 3 where the compiler has __builtin_dynamic_object_size), and
# full RELRO, immediate binding and a stack that is not executable.
#
# Windows (PE, cross built with mingw-w64): address space layout randomization (with 64-bit
# entropy for x64) and data execution prevention.
#
# cmake/CheckHardening.cmake checks the linked binaries for them.
if(WIN32)
  add_link_options(LINKER:--dynamicbase LINKER:--nxcompat)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(LINKER:--high-entropy-va)
  endif()
  return()
endif()

add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection)
add_link_options(LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)

# _FORTIFY_SOURCE needs the optimizer, and hides calls from the sanitizers' interceptors.
set(NATIVES_FORTIFY_LEVEL 0)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND NATIVES_SANITIZE STREQUAL "" AND NOT NATIVES_FUZZ)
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

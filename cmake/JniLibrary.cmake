# natives_jni_library(NAME OBJECTS DESCRIPTION TEXT) makes the shared JNI library NAME from the
# object library of its natives, which links the static library of the code behind them; TEXT
# says what it is in a DLL's version resource (packaging/windows/version.rc.in). Only the JNI natives (Java_*)
# are exported: on Linux a version script hides everything else, including the standard
# library's template instantiations that visibility alone would let through; a Windows DLL
# exports only what is marked JNIEXPORT (dllexport). Each library is installed, component jni,
# into NATIVES_INSTALL_JNIDIR (cmake/Packaging.cmake), so every library made here joins the
# packages.
function(natives_jni_library name objects)
  cmake_parse_arguments(PARSE_ARGV 2 natives "" DESCRIPTION "")
  if(NOT natives_DESCRIPTION)
    message(FATAL_ERROR "natives_jni_library(${name}): no DESCRIPTION")
  endif()
  # Linking the object library links its objects and what they need.
  add_library(${name} SHARED)
  target_link_libraries(${name} PRIVATE ${objects} natives_warnings)
  if(WIN32)
    # NAME.dll, as System.loadLibrary looks for it, needing no runtime DLL of the compiler.
    target_link_options(${name} PRIVATE -static)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      # 32-bit: export Java_..., as the VM looks a native up, not the __stdcall name Java_...@N.
      target_link_options(${name} PRIVATE -Wl,--kill-at)
    endif()
    set_target_properties(${name} PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
    # The version resource, compiled by windres straight into an object of the DLL (the RC
    # language of CMake would hand it the compiler's options).
    set(natives_library ${name})
    set(natives_description "${natives_DESCRIPTION}")
    set(resource "${CMAKE_CURRENT_BINARY_DIR}/${name}-version")
    configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in" "${resource}.rc" @ONLY)
    add_custom_command(OUTPUT "${resource}.obj"
      COMMAND "${CMAKE_RC_COMPILER}" -O coff -i "${resource}.rc" -o "${resource}.obj"
      DEPENDS "${resource}.rc" VERBATIM)
    target_sources(${name} PRIVATE "${resource}.obj")
    # The build fails unless the DLL has the hardening of cmake/Hardening.cmake and says what it
    # is.
    math(EXPR natives_pointer_bits "${CMAKE_SIZEOF_VOID_P} * 8")
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DFORMAT=PE "-DBINARY=$<TARGET_FILE:${name}>"
        "-DOBJDUMP=${CMAKE_OBJDUMP}" "-DNM=${CMAKE_NM}" -DBITS=${natives_pointer_bits}
        -DFORTIFY=${NATIVES_FORTIFY_LEVEL}
        -P "${PROJECT_SOURCE_DIR}/cmake/CheckHardening.cmake"
      COMMAND ${CMAKE_COMMAND} "-DBINARY=$<TARGET_FILE:${name}>" "-DOBJDUMP=${CMAKE_OBJDUMP}"
        "-DVERSION=${PROJECT_VERSION}" "-DFILE_NAME=${name}.dll"
        -P "${PROJECT_SOURCE_DIR}/cmake/CheckVersionResource.cmake"
      VERBATIM)
  else()
    target_link_options(${name} PRIVATE
      "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/jni-exports.map" "LINKER:-z,defs")
    set_target_properties(${name} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/lib"
      LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/jni-exports.map")
  endif()
  # The import library of a DLL stays out: nothing links against the natives but the JVM.
  install(TARGETS ${name}
    LIBRARY DESTINATION "${NATIVES_INSTALL_JNIDIR}" COMPONENT jni
      PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    RUNTIME DESTINATION "${NATIVES_INSTALL_JNIDIR}" COMPONENT jni
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT import-libraries EXCLUDE_FROM_ALL)
endfunction()

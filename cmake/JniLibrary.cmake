# natives_jni_library(NAME SOURCE LIBRARY) makes the shared JNI library NAME from the source file
# of its natives and the static library of the code behind them. Only the JNI natives (Java_*)
# are exported: on Linux a version script hides everything else, including the standard
# library's template instantiations that visibility alone would let through; a Windows DLL
# exports only what is marked JNIEXPORT (dllexport). Each library is installed, component jni,
# into NATIVES_INSTALL_JNIDIR (cmake/Packaging.cmake), so every library made here joins the
# packages.
function(natives_jni_library name source library)
  add_library(${name} SHARED "${source}")
  target_link_libraries(${name} PRIVATE ${library} natives_warnings)
  if(WIN32)
    # NAME.dll, as System.loadLibrary looks for it, needing no runtime DLL of the compiler.
    target_link_options(${name} PRIVATE -static)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      # 32-bit: export Java_..., as the VM looks a native up, not the __stdcall name Java_...@N.
      target_link_options(${name} PRIVATE -Wl,--kill-at)
    endif()
    set_target_properties(${name} PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
    # The build fails unless the DLL asks for ASLR and DEP (cmake/Hardening.cmake).
    math(EXPR natives_pointer_bits "${CMAKE_SIZEOF_VOID_P} * 8")
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DFORMAT=PE "-DBINARY=$<TARGET_FILE:${name}>"
        "-DOBJDUMP=${CMAKE_OBJDUMP}" -DBITS=${natives_pointer_bits}
        -P "${PROJECT_SOURCE_DIR}/cmake/CheckHardening.cmake"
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

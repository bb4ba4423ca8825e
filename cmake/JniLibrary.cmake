# natives_jni_library(NAME SOURCE LIBRARY) makes the shared JNI library NAME from the source file
# of its natives and the static library of the code behind them. Only the JNI natives (Java_*)
# are exported: on Linux a version script hides everything else, including the standard
# library's template instantiations that visibility alone would let through; a Windows DLL
# exports only what is marked JNIEXPORT (dllexport).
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
  else()
    target_link_options(${name} PRIVATE
      "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/jni-exports.map" "LINKER:-z,defs")
    set_target_properties(${name} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/lib"
      LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/jni-exports.map")
  endif()
endfunction()

# The JNI headers of the Windows build: jni.h of the build machine's JDK, which is the same on
# every platform, with the project's own jni_md.h for the win32 target. The JDK's platform
# directory (include/linux) stays off the path: its export macros would export every symbol.
get_filename_component(javac_path "${Java_JAVAC_EXECUTABLE}" REALPATH)
get_filename_component(jdk_home "${javac_path}" DIRECTORY)
get_filename_component(jdk_home "${jdk_home}" DIRECTORY)
find_path(NATIVES_JDK_INCLUDE_DIR jni.h PATHS "${jdk_home}/include" NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH)
if(NOT NATIVES_JDK_INCLUDE_DIR)
  message(FATAL_ERROR "jni.h not found beside ${Java_JAVAC_EXECUTABLE}")
endif()
set(NATIVES_JNI_INCLUDE_DIRS "${PROJECT_SOURCE_DIR}/bridge/win32" "${NATIVES_JDK_INCLUDE_DIR}")

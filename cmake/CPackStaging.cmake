# Run by cpack after the files are staged and before they are packed (CPACK_PRE_BUILD_SCRIPTS).
#
# Debug information: each staged (stripped) library gets a .gnu_debuglink to the debug
# information of the same, unstripped library of the build, which cmake/CPackChecksums.cmake
# packs: for Windows as NAME.dll.debug into the debug zip, for Debian under
# /usr/lib/debug/.build-id into the -dbgsym package, as Debian's own debug packages hold it.
#
# Every package: directories 0755 and files 0644 (0755 if executable), whatever the umask of the
# build was (under umask 077 a JNI directory of 0700 would keep the JVM of other users from the
# libraries), and every entry dated SOURCE_DATE_EPOCH.
set(staging "${CPACK_TEMPORARY_DIRECTORY}")
set(debug_root "${CPACK_TOPLEVEL_DIRECTORY}/natives-debug")
file(REMOVE_RECURSE "${debug_root}")

if(CPACK_GENERATOR STREQUAL "ZIP")
  set(pattern "*.dll")
elseif(CPACK_GENERATOR STREQUAL "DEB")
  set(pattern "*.so")
endif()
file(GLOB_RECURSE binaries LIST_DIRECTORIES false "${staging}/${pattern}")
foreach(binary IN LISTS binaries)
  get_filename_component(name "${binary}" NAME)
  set(unstripped "${CPACK_NATIVES_BINARY_DIR}/${name}")
  if(CPACK_GENERATOR STREQUAL "ZIP")
    set(debug_file "${debug_root}/${CPACK_PACKAGE_FILE_NAME}-debug/${name}.debug")
  else()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${CPACK_NATIVES_READELF}" -n
        "${unstripped}" OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
    if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
      message(FATAL_ERROR "${unstripped} has no GNU build-id")
    endif()
    set(debug_file "${debug_root}/dbgsym/usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
  endif()
  get_filename_component(debug_dir "${debug_file}" DIRECTORY)
  get_filename_component(debug_name "${debug_file}" NAME)
  file(MAKE_DIRECTORY "${debug_dir}")
  execute_process(COMMAND "${CPACK_NATIVES_OBJCOPY}" --only-keep-debug "${unstripped}"
      "${debug_file}" COMMAND_ERROR_IS_FATAL ANY)
  # objcopy names the link by the file's name only: run where the debug file lies.
  execute_process(COMMAND "${CPACK_NATIVES_OBJCOPY}" "--add-gnu-debuglink=${debug_name}" "${binary}"
    WORKING_DIRECTORY "${debug_dir}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(binaries)
  list(APPEND staging "${debug_root}")
endif()

foreach(dir IN LISTS staging)
  execute_process(COMMAND find "${dir}" -type d -exec chmod 0755 {} +
    COMMAND_ERROR_IS_FATAL ANY)
  # Debug files are data, as in Debian's debug packages.
  execute_process(COMMAND find "${dir}" -type f -perm /0111 ! -name *.debug -exec chmod 0755 {} +
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND find "${dir}" -type f ( ! -perm /0111 -o -name *.debug )
      -exec chmod 0644 {} +
    COMMAND_ERROR_IS_FATAL ANY)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND find "${dir}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

# Run by cpack after the files are staged and before they are packed (CPACK_PRE_BUILD_SCRIPTS).
#
# Debug information: each staged (stripped) DLL gets a .gnu_debuglink to the debug information of
# the same, unstripped DLL of the build, which cmake/CPackChecksums.cmake packs as NAME.dll.debug
# into the debug zip.
#
# Every zip: directories 0755 and files 0644 (0755 if executable), whatever the umask of the build
# was, and every entry dated SOURCE_DATE_EPOCH.
set(staging "${CPACK_TEMPORARY_DIRECTORY}")
set(debug_root "${CPACK_TOPLEVEL_DIRECTORY}/natives-debug")
file(REMOVE_RECURSE "${debug_root}")

file(GLOB_RECURSE binaries LIST_DIRECTORIES false "${staging}/*.dll")
foreach(binary IN LISTS binaries)
  get_filename_component(name "${binary}" NAME)
  set(unstripped "${CPACK_NATIVES_BINARY_DIR}/${name}")
  set(debug_file "${debug_root}/${CPACK_PACKAGE_FILE_NAME}-debug/${name}.debug")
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
  # Debug files are data.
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

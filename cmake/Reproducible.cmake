# Builds of one commit give the same bytes wherever, whenever and by whomever they run.
#
# NATIVES_SOURCE_DATE_EPOCH is the time every artifact carries: SOURCE_DATE_EPOCH when it is set,
# else the time of the last commit of this source tree. It dates the jar's entries, the zips'
# members and the DLLs' PE time stamps; this configure run and cpack see it as SOURCE_DATE_EPOCH.
# A new commit makes the next build configure again, so the time follows it. (The Debian build
# sets SOURCE_DATE_EPOCH itself, from the last entry of debian/changelog.)
set(NATIVES_SOURCE_DATE_EPOCH "")
# The commit built, for the Windows zip's build record: "unknown" outside this tree's repository.
set(NATIVES_SOURCE_COMMIT unknown)
find_package(Git QUIET)
if(GIT_FOUND)
  # Also in a clone of another owner (root building a user's checkout, a CI container), which git
  # refuses for "dubious ownership": the artifacts would carry the time of the build. The build runs
  # the tree's own code anyway, so these two reads trust it no less; the check of the top directory
  # below still takes no other repository.
  set(natives_git_command "${GIT_EXECUTABLE}" -c safe.directory=*)
  execute_process(COMMAND ${natives_git_command} rev-parse --show-toplevel --git-path logs/HEAD HEAD
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE natives_git
    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE natives_git_result ERROR_QUIET)
  string(REPLACE "\n" ";" natives_git "${natives_git}")
  list(LENGTH natives_git natives_git_length)
  if(natives_git_result EQUAL 0 AND natives_git_length EQUAL 3)
    list(GET natives_git 0 natives_git_top)
    list(GET natives_git 1 natives_git_log)
    file(REAL_PATH "${natives_git_top}" natives_git_top)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" natives_source_real)
    # Only this tree's own repository: a copy inside another repository has no commit of its own.
    if(natives_git_top STREQUAL natives_source_real)
      list(GET natives_git 2 NATIVES_SOURCE_COMMIT)
      execute_process(COMMAND ${natives_git_command} log -1 --format=%ct
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE NATIVES_SOURCE_DATE_EPOCH
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      get_filename_component(natives_git_log "${natives_git_log}" ABSOLUTE
        BASE_DIR "${PROJECT_SOURCE_DIR}")
      if(EXISTS "${natives_git_log}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${natives_git_log}")
      endif()
    endif()
  endif()
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(NATIVES_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
endif()
if(NOT NATIVES_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(STATUS "No SOURCE_DATE_EPOCH and no commit: the artifacts carry the time they are built")
  set(NATIVES_SOURCE_DATE_EPOCH "")
else()
  set(ENV{SOURCE_DATE_EPOCH} "${NATIVES_SOURCE_DATE_EPOCH}")
  if(WIN32)
    # mingw-w64's ld takes the PE time stamp from SOURCE_DATE_EPOCH.
    set(natives_link_env "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${NATIVES_SOURCE_DATE_EPOCH}")
    set(CMAKE_C_LINKER_LAUNCHER ${natives_link_env})
    set(CMAKE_CXX_LINKER_LAUNCHER ${natives_link_env})
  endif()
endif()

# No path of the build machine in the binaries: the source and build directories are named by
# fixed names in debug information and __FILE__ (the last map that matches wins).
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=tovarek-natives"
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=tovarek-natives-build")

# natives_date_jar(TARGET): the jar of an add_jar TARGET gets the project's LICENSE and
# THIRD-PARTY-NOTICES.txt in META-INF and is written again with every entry dated
# NATIVES_SOURCE_DATE_EPOCH (add_jar's `jar -cf` dates entries by the clock), whenever it is made.
function(natives_date_jar target)
  get_target_property(jar ${target} JAR_FILE)
  add_custom_command(OUTPUT "${jar}" APPEND
    COMMAND "${CMAKE_COMMAND}" "-DJAR=${jar}" "-DJAR_TOOL=${Java_JAR_EXECUTABLE}"
      "-DEPOCH=${NATIVES_SOURCE_DATE_EPOCH}" "-DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE"
      "-DNOTICES=${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt"
      -P "${PROJECT_SOURCE_DIR}/cmake/DateJar.cmake"
    DEPENDS "${PROJECT_SOURCE_DIR}/cmake/DateJar.cmake" "${PROJECT_SOURCE_DIR}/LICENSE"
      "${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt")
endfunction()

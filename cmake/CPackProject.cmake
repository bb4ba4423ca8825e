# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE), before anything is packed.
#
# The packages carry the build's time (NATIVES_SOURCE_DATE_EPOCH, cmake/Reproducible.cmake) and
# zip entries a time in UTC, whatever the environment of cpack says.
if(CPACK_NATIVES_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_NATIVES_SOURCE_DATE_EPOCH}")
endif()
set(ENV{TZ} UTC)

# Each Debian package's description begins with a synopsis of its own (the first line of its
# component's description); CPack would put the project's summary in front of it, the same
# synopsis for both packages and the real one as a line of the long description.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
endif()

# Without dpkg-shlibdeps or file, CPack would make a jni package without Depends, which installs
# without libssl3 and cannot load: stop instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  # A program is found only where it may be executed.
  cmake_policy(SET CMP0109 NEW)
  foreach(tool_package IN ITEMS dpkg-shlibdeps:dpkg-dev file:file)
    string(REPLACE ":" ";" tool_package "${tool_package}")
    list(GET tool_package 0 tool)
    list(GET tool_package 1 package)
    find_program(natives_tool_${tool} ${tool} NO_CACHE)
    if(NOT natives_tool_${tool})
      message(FATAL_ERROR "The Debian packages need ${tool} (package ${package}, which "
        "tools/install-deps package installs) to compute the Depends of libtovarek-natives-jni.")
    endif()
  endforeach()
endif()

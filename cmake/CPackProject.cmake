# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE), before anything is packed.
#
# The packages carry the build's time (NATIVES_SOURCE_DATE_EPOCH, cmake/Reproducible.cmake) and
# zip entries a time in UTC, whatever the environment of cpack says.
if(CPACK_NATIVES_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_NATIVES_SOURCE_DATE_EPOCH}")
endif()
set(ENV{TZ} UTC)

# Without dpkg-shlibdeps or file, CPack would make a jni package without Depends, which installs
# without libssl3 and cannot load: stop instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool IN ITEMS dpkg-shlibdeps file)
    find_program(natives_tool_${tool} ${tool} NO_CACHE)
    if(NOT natives_tool_${tool})
      message(FATAL_ERROR "The Debian packages need ${tool} to compute the Depends of "
        "libtovarek-natives-jni, and it is not installed (packages dpkg-dev and file: "
        "tools/install-deps package).")
    endif()
  endforeach()
endif()

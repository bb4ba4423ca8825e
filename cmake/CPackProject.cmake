# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE), before anything is packed.
#
# The zips carry the build's time (NATIVES_SOURCE_DATE_EPOCH, cmake/Reproducible.cmake) and
# zip entries a time in UTC, whatever the environment of cpack says.
if(CPACK_NATIVES_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_NATIVES_SOURCE_DATE_EPOCH}")
endif()
set(ENV{TZ} UTC)

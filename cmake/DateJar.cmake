# cmake -DJAR=FILE -DJAR_TOOL=jar -DEPOCH=SECONDS -DLICENSE=FILE -DNOTICES=FILE -P DateJar.cmake
#
# Writes the jar FILE again, its entries in the same order, with LICENSE and
# THIRD-PARTY-NOTICES.txt added to META-INF and every entry dated EPOCH (in UTC: zip entries
# hold a local time). Without EPOCH the entries keep the time of this run.
set(work "${JAR}.dating")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
set(ENV{TZ} UTC)
set(ENV{LC_ALL} C)
execute_process(COMMAND "${JAR_TOOL}" --list --file "${JAR}" OUTPUT_VARIABLE entries
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${JAR_TOOL}" --extract --file "${JAR}" WORKING_DIRECTORY "${work}"
  COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE "${LICENSE}" "${work}/META-INF/LICENSE")
file(COPY_FILE "${NOTICES}" "${work}/META-INF/THIRD-PARTY-NOTICES.txt")

# The manifest comes first by itself; directories are made by the files in them.
string(REGEX REPLACE "\n$" "" entries "${entries}")
string(REPLACE "\n" ";" entries "${entries}")
list(FILTER entries EXCLUDE REGEX "/$|^META-INF/(MANIFEST\\.MF|LICENSE|THIRD-PARTY-NOTICES\\.txt)$")
list(APPEND entries META-INF/LICENSE META-INF/THIRD-PARTY-NOTICES.txt)

set(date "")
if(EPOCH MATCHES "^[0-9]+$")
  set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
  string(TIMESTAMP iso "%Y-%m-%dT%H:%M:%S+00:00" UTC)
  set(date "--date=${iso}")
endif()
execute_process(COMMAND "${JAR_TOOL}" --create --file "${JAR}.new"
    --manifest META-INF/MANIFEST.MF ${date} ${entries}
  WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
file(RENAME "${JAR}.new" "${JAR}")
file(REMOVE_RECURSE "${work}")

# cmake -DDIR=D -DJAR=FILE -DJAR_TOOL=jar -DMANIFEST=M -DEPOCH=SECONDS -DLICENSE=FILE
#   -DNOTICES=FILE -P ApiJar.cmake
#
# Writes the jar FILE of every file under D, with the manifest M, then dates it as DateJar.cmake
# does (the licences in META-INF, every entry dated EPOCH). The entries are sorted: jar's own walk
# of a directory follows the file system's order, which differs between two builds.
file(GLOB_RECURSE files RELATIVE "${DIR}" "${DIR}/*")
list(SORT files)
file(REMOVE "${JAR}")
execute_process(COMMAND "${JAR_TOOL}" --create --file "${JAR}" --manifest "${MANIFEST}" ${files}
  WORKING_DIRECTORY "${DIR}" COMMAND_ERROR_IS_FATAL ANY)
include("${CMAKE_CURRENT_LIST_DIR}/DateJar.cmake")

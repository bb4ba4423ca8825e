# Run by cpack after the zip is made (CPACK_POST_BUILD_SCRIPTS): the debug zip of the staged debug
# files (cmake/CPackStaging.cmake) beside the zip, then the checksum file over both and the DLLs'
# detached signatures (cmake/CPackSigning.cmake), as `sha256sum -c` reads it:
# CPACK_NATIVES_CHECKSUMS_NAME (SHA256SUMS by default). With an OpenPGP key named
# (NATIVES_GPG_KEY, cmake/WindowsSigning.cmake), NAME.asc beside it is gpg's detached, armoured
# signature of it.
set(files ${CPACK_PACKAGE_FILES})
# The packages are still where cpack made them; it copies them to the output directory next.
get_filename_component(output_dir "${CPACK_OUTPUT_FILE_PREFIX}" ABSOLUTE
  BASE_DIR "${CPACK_PACKAGE_DIRECTORY}")
file(MAKE_DIRECTORY "${output_dir}")
set(debug_root "${CPACK_TOPLEVEL_DIRECTORY}/natives-debug")
file(MAKE_DIRECTORY "${debug_root}")

if(CPACK_GENERATOR STREQUAL "ZIP" AND IS_DIRECTORY "${debug_root}")
  set(debug_package "${output_dir}/${CPACK_PACKAGE_FILE_NAME}-debug.zip")
  file(GLOB_RECURSE debug_files LIST_DIRECTORIES false RELATIVE "${debug_root}"
    "${debug_root}/*.debug")
  list(SORT debug_files)
  # jar writes a plain zip whose entries carry the given date and nothing of the files' inodes
  # (cmake -E tar would store each file's change time).
  set(date "")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP iso "%Y-%m-%dT%H:%M:%S+00:00" UTC)
    set(date "--date=${iso}")
  endif()
  file(REMOVE "${debug_package}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC LC_ALL=C
      "${CPACK_NATIVES_JAR}" --create --no-manifest --file "${debug_package}" ${date}
      ${debug_files}
    WORKING_DIRECTORY "${debug_root}" COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND files "${debug_package}")
endif()

# CPack's zip records the owner and group of each staged file (the builder's uid and gid, in the
# entry's "ux" extra field, 0x7875), so a zip built by root and one built by a user differ: every
# entry gets owner and group 0, as the Debian packages have root.
# natives_hex_number(HEX BYTE COUNT OUT): the little-endian number of COUNT bytes at BYTE of HEX.
function(natives_hex_number hex byte count out)
  set(value "")
  foreach(i RANGE 1 ${count})
    math(EXPR at "(${byte} + ${count} - ${i}) * 2")
    string(SUBSTRING "${hex}" ${at} 2 digits)
    string(APPEND value "${digits}")
  endforeach()
  math(EXPR value "0x${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()
# natives_zip_owner_root(ZIP HEADER_OFFSET EXTRA_BYTE EXTRA_LENGTH HEX): zeroes the uid and gid in
# the "ux" field of the extra block at EXTRA_BYTE of HEX, which was read at HEADER_OFFSET of ZIP.
function(natives_zip_owner_root zip header_offset extra_byte extra_length hex)
  set(at ${extra_byte})
  math(EXPR end "${extra_byte} + ${extra_length}")
  while(at LESS end)
    math(EXPR data "${at} + 4")
    natives_hex_number("${hex}" ${at} 2 id)
    natives_hex_number("${hex}" ${at}+2 2 size)
    if(id EQUAL 0x7875)
      # version 1, uid size, uid, gid size, gid
      natives_hex_number("${hex}" ${data}+1 1 uid_size)
      math(EXPR uid_at "${header_offset} + ${data} + 2")
      math(EXPR gid_size_byte "${data} + 2 + ${uid_size}")
      natives_hex_number("${hex}" ${gid_size_byte} 1 gid_size)
      math(EXPR gid_at "${header_offset} + ${gid_size_byte} + 1")
      foreach(field IN ITEMS uid gid)
        execute_process(COMMAND dd if=/dev/zero "of=${zip}" bs=1 "seek=${${field}_at}"
          "count=${${field}_size}" conv=notrunc status=none COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()
    math(EXPR at "${data} + ${size}")
  endwhile()
endfunction()
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  if(NOT file MATCHES "\\.zip$")
    continue()
  endif()
  # The end of the central directory: the last 22 bytes (CPack writes no zip comment).
  file(SIZE "${file}" total)
  math(EXPR end_offset "${total} - 22")
  file(READ "${file}" end OFFSET ${end_offset} LIMIT 22 HEX)
  if(NOT end MATCHES "^504b0506")
    message(FATAL_ERROR "${file}: no end of central directory in its last 22 bytes")
  endif()
  natives_hex_number("${end}" 10 2 entries)
  natives_hex_number("${end}" 12 4 directory_size)
  natives_hex_number("${end}" 16 4 directory_offset)
  file(READ "${file}" directory OFFSET ${directory_offset} LIMIT ${directory_size} HEX)
  set(at 0)
  foreach(entry RANGE 1 ${entries})
    natives_hex_number("${directory}" ${at}+28 2 name_length)
    natives_hex_number("${directory}" ${at}+30 2 extra_length)
    natives_hex_number("${directory}" ${at}+32 2 comment_length)
    natives_hex_number("${directory}" ${at}+42 4 local_offset)
    math(EXPR extra_byte "${at} + 46 + ${name_length}")
    natives_zip_owner_root("${file}" ${directory_offset} ${extra_byte} ${extra_length}
      "${directory}")
    # The entry's local header: 30 bytes, its name, its own extra block.
    file(READ "${file}" local OFFSET ${local_offset} LIMIT 30 HEX)
    natives_hex_number("${local}" 26 2 local_name_length)
    natives_hex_number("${local}" 28 2 local_extra_length)
    math(EXPR local_length "30 + ${local_name_length} + ${local_extra_length}")
    file(READ "${file}" local OFFSET ${local_offset} LIMIT ${local_length} HEX)
    math(EXPR local_extra_byte "30 + ${local_name_length}")
    natives_zip_owner_root("${file}" ${local_offset} ${local_extra_byte} ${local_extra_length}
      "${local}")
    math(EXPR at "${at} + 46 + ${name_length} + ${extra_length} + ${comment_length}")
  endforeach()
endforeach()

# The detached Authenticode signatures of this run's DLLs.
file(GLOB signatures LIST_DIRECTORIES false
  "${output_dir}/${CPACK_PACKAGE_FILE_NAME}-*.dll.authenticode.pem")
list(APPEND files ${signatures})

set(names "")
foreach(file IN LISTS files)
  get_filename_component(name "${file}" NAME)
  list(APPEND names "${name}")
  set(path_${name} "${file}")
endforeach()
list(SORT names)
set(sums "")
foreach(name IN LISTS names)
  file(SHA256 "${path_${name}}" sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
set(sums_name SHA256SUMS)
if(CPACK_NATIVES_CHECKSUMS_NAME)
  set(sums_name "${CPACK_NATIVES_CHECKSUMS_NAME}")
endif()
set(sums_file "${output_dir}/${sums_name}")
file(WRITE "${sums_file}" "${sums}")
message(STATUS "Checksums: ${sums_file}")

# The OpenPGP signature: a cache variable set at configure time, else the environment of cpack.
# An old signature never lies beside new sums.
file(REMOVE "${sums_file}.asc")
foreach(name IN ITEMS KEY HOME PASSPHRASE_FILE)
  set(gpg_${name} "${CPACK_NATIVES_GPG_${name}}")
  if(gpg_${name} STREQUAL "" AND DEFINED ENV{NATIVES_GPG_${name}})
    set(gpg_${name} "$ENV{NATIVES_GPG_${name}}")
  endif()
endforeach()
if(NOT gpg_KEY STREQUAL "")
  cmake_policy(SET CMP0109 NEW)
  find_program(natives_gpg gpg NO_CACHE)
  if(NOT natives_gpg)
    message(FATAL_ERROR "Signing ${sums_name} with NATIVES_GPG_KEY needs gpg (packages gpg and "
      "gpg-agent).")
  endif()
  set(gpg_env "")
  if(NOT gpg_HOME STREQUAL "")
    set(gpg_env "GNUPGHOME=${gpg_HOME}")
  endif()
  set(gpg_passphrase "")
  if(NOT gpg_PASSPHRASE_FILE STREQUAL "")
    set(gpg_passphrase --pinentry-mode loopback --passphrase-file "${gpg_PASSPHRASE_FILE}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${gpg_env} "${natives_gpg}" --batch --yes
      --local-user "${gpg_KEY}" ${gpg_passphrase} --armor --detach-sign
      --output "${sums_file}.asc" "${sums_file}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    file(REMOVE "${sums_file}.asc")
    message(FATAL_ERROR "gpg could not sign ${sums_name} with the key ${gpg_KEY}:
${output}")
  endif()
  message(STATUS "OpenPGP signature: ${sums_file}.asc")
endif()

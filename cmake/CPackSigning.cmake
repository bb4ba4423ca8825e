# Run by cpack for the Windows zip after cmake/CPackStaging.cmake (CPACK_PRE_BUILD_SCRIPTS): signs
# each staged DLL with Authenticode (SHA-256, signed at SOURCE_DATE_EPOCH) when a key is named, or
# attaches published signatures to it (NATIVES_SIGN_ATTACH), and writes each DLL's detached
# signature beside the packages as NAME-DLL.authenticode.pem (PKCS#7, as `osslsigncode
# extract-signature -pem` writes it; `osslsigncode attach-signature -sigin` reads it). The staged
# BUILD-INFO.txt then names the signing certificate. Without a key nothing changes. The settings
# are described in cmake/WindowsSigning.cmake.
if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
cmake_policy(SET CMP0109 NEW)

# A cache variable set at configure time, else the environment of cpack.
foreach(name IN ITEMS PKCS12 PKCS11_MODULE PKCS11_KEY PKCS11_ENGINE CERTS PASSWORD_FILE ATTACH
    CAFILE)
  set(sign_${name} "${CPACK_NATIVES_SIGN_${name}}")
  if(sign_${name} STREQUAL "" AND DEFINED ENV{NATIVES_SIGN_${name}})
    set(sign_${name} "$ENV{NATIVES_SIGN_${name}}")
  endif()
  if(NOT sign_${name} STREQUAL "" AND NOT name STREQUAL "PKCS11_KEY" AND
      NOT IS_ABSOLUTE "${sign_${name}}")
    message(FATAL_ERROR "NATIVES_SIGN_${name} must be an absolute path: ${sign_${name}}")
  endif()
endforeach()

get_filename_component(output_dir "${CPACK_OUTPUT_FILE_PREFIX}" ABSOLUTE
  BASE_DIR "${CPACK_PACKAGE_DIRECTORY}")
set(signature_suffix ".authenticode.pem")
set(work "${CPACK_TOPLEVEL_DIRECTORY}/natives-signing")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

set(mode none)
if(NOT sign_PKCS12 STREQUAL "")
  set(mode pkcs12)
endif()
if(NOT sign_PKCS11_MODULE STREQUAL "" OR NOT sign_PKCS11_KEY STREQUAL "")
  if(NOT mode STREQUAL "none")
    message(FATAL_ERROR "Name either NATIVES_SIGN_PKCS12 or NATIVES_SIGN_PKCS11_MODULE, not both.")
  endif()
  if(sign_PKCS11_MODULE STREQUAL "" OR sign_PKCS11_KEY STREQUAL "" OR sign_CERTS STREQUAL "")
    message(FATAL_ERROR "A PKCS#11 key needs NATIVES_SIGN_PKCS11_MODULE, NATIVES_SIGN_PKCS11_KEY "
      "and NATIVES_SIGN_CERTS (its certificate chain).")
  endif()
  set(mode pkcs11)
endif()
if(NOT sign_ATTACH STREQUAL "")
  if(NOT mode STREQUAL "none")
    message(FATAL_ERROR "NATIVES_SIGN_ATTACH attaches published signatures: name no key with it.")
  endif()
  set(mode attach)
  # Read before the old signatures of this package are removed: they may be the very files.
  file(GLOB published LIST_DIRECTORIES false
    "${sign_ATTACH}/${CPACK_PACKAGE_FILE_NAME}-*.dll${signature_suffix}")
  if(NOT published)
    message(FATAL_ERROR "NATIVES_SIGN_ATTACH: no ${CPACK_PACKAGE_FILE_NAME}-*.dll${signature_suffix} "
      "in ${sign_ATTACH}")
  endif()
  file(COPY ${published} DESTINATION "${work}/published")
endif()

# The signatures of an earlier run must not lie beside packages that do not carry them.
file(GLOB stale LIST_DIRECTORIES false
  "${output_dir}/${CPACK_PACKAGE_FILE_NAME}-*.dll${signature_suffix}")
if(stale)
  file(REMOVE ${stale})
endif()
if(mode STREQUAL "none")
  return()
endif()

foreach(tool IN ITEMS osslsigncode openssl)
  find_program(natives_${tool} ${tool} NO_CACHE)
  if(NOT natives_${tool})
    message(FATAL_ERROR "Signing the DLLs needs ${tool} (tools/install-deps windows installs it).")
  endif()
endforeach()
foreach(file IN ITEMS PKCS12 PKCS11_MODULE CERTS PASSWORD_FILE CAFILE)
  if(NOT sign_${file} STREQUAL "" AND NOT EXISTS "${sign_${file}}")
    message(FATAL_ERROR "NATIVES_SIGN_${file} names no file: ${sign_${file}}")
  endif()
endforeach()

set(key_options "")
if(mode STREQUAL "pkcs12")
  set(key_options -pkcs12 "${sign_PKCS12}")
elseif(mode STREQUAL "pkcs11")
  if(NOT sign_PKCS11_ENGINE STREQUAL "")
    list(APPEND key_options -pkcs11engine "${sign_PKCS11_ENGINE}")
  endif()
  list(APPEND key_options -pkcs11module "${sign_PKCS11_MODULE}" -certs "${sign_CERTS}")
endif()
if(NOT mode STREQUAL "attach" AND NOT sign_PASSWORD_FILE STREQUAL "")
  list(APPEND key_options -readpass "${sign_PASSWORD_FILE}")
endif()
set(time_options "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(time_options -time "$ENV{SOURCE_DATE_EPOCH}")
endif()
set(ca_options "")
if(NOT sign_CAFILE STREQUAL "")
  set(ca_options -CAfile "${sign_CAFILE}")
endif()

# natives_run(LOG COMMAND_VARIABLE): runs the osslsigncode or openssl command that the variable
# holds (as a variable, so that an argument keeps its ";"), its output kept in LOG and shown when
# it fails (it names files and certificates, never a secret).
function(natives_run log variable)
  execute_process(COMMAND ${${variable}} RESULT_VARIABLE result OUTPUT_FILE "${log}"
    ERROR_FILE "${log}")
  if(NOT result EQUAL 0)
    file(READ "${log}" output)
    list(GET ${variable} 1 verb)
    message(FATAL_ERROR "${verb} failed for the Windows zip:\n${output}")
  endif()
endfunction()

file(GLOB dlls LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*.dll")
list(SORT dlls)
if(NOT dlls)
  message(FATAL_ERROR "No DLL is staged in ${CPACK_TEMPORARY_DIRECTORY} to sign.")
endif()
foreach(dll IN LISTS dlls)
  get_filename_component(name "${dll}" NAME)
  set(signature_name "${CPACK_PACKAGE_FILE_NAME}-${name}${signature_suffix}")
  set(signed "${work}/${name}")
  file(REMOVE "${signed}")
  if(mode STREQUAL "attach")
    if(NOT EXISTS "${work}/published/${signature_name}")
      message(FATAL_ERROR "NATIVES_SIGN_ATTACH: no ${signature_name} in ${sign_ATTACH}")
    endif()
    # attach-signature also verifies the result: a signature of other bytes, or of a certificate
    # that the CAs do not trust, fails.
    set(command "${natives_osslsigncode}" attach-signature ${ca_options}
      -sigin "${work}/published/${signature_name}" -in "${dll}" -out "${signed}")
  else()
    set(command "${natives_osslsigncode}" sign ${key_options})
    if(mode STREQUAL "pkcs11")
      # A PKCS#11 URI separates its attributes with ";": one argument all the same.
      string(REPLACE ";" "\\;" key "${sign_PKCS11_KEY}")
      list(APPEND command -key "${key}")
    endif()
    list(APPEND command -h sha256 ${time_options} -in "${dll}" -out "${signed}")
  endif()
  natives_run("${work}/${name}.log" command)
  # The staged file keeps its mode (cmake/CPackStaging.cmake) and its date.
  execute_process(COMMAND cat "${signed}" OUTPUT_FILE "${dll}" COMMAND_ERROR_IS_FATAL ANY)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${dll}"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(MAKE_DIRECTORY "${output_dir}")
  set(command "${natives_osslsigncode}" extract-signature -pem -in "${dll}"
    -out "${output_dir}/${signature_name}")
  natives_run("${work}/${name}.extract.log" command)
  list(APPEND signatures "${output_dir}/${signature_name}")
endforeach()

# The signer's certificate, for the build record: of the certificates that the first signature
# carries, the one that issued none of the others (the chain's end).
list(GET signatures 0 signature)
set(command "${natives_openssl}" pkcs7 -in "${signature}" -print_certs
  -out "${work}/certificates.pem")
natives_run("${work}/certificates.log" command)
file(READ "${work}/certificates.pem" pem)
string(REGEX MATCHALL "-----BEGIN CERTIFICATE-----[^-]+-----END CERTIFICATE-----" certificates
  "${pem}")
set(index 0)
set(subjects "")
set(issuers "")
foreach(certificate IN LISTS certificates)
  file(WRITE "${work}/certificate-${index}.pem" "${certificate}\n")
  foreach(field IN ITEMS subject issuer)
    execute_process(COMMAND "${natives_openssl}" x509 -in "${work}/certificate-${index}.pem"
        -noout -${field} -nameopt RFC2253 OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "^${field}=" "" value "${value}")
    set(${field}_${index} "${value}")
  endforeach()
  list(APPEND subjects "${subject_${index}}")
  math(EXPR index "${index} + 1")
endforeach()
set(signer "")
math(EXPR last "${index} - 1")
foreach(i RANGE 0 ${last})
  set(issues_another NO)
  foreach(j RANGE 0 ${last})
    if(NOT i EQUAL j AND issuer_${j} STREQUAL subject_${i} AND NOT subject_${j} STREQUAL subject_${i})
      set(issues_another YES)
    endif()
  endforeach()
  if(NOT issues_another)
    list(APPEND signer ${i})
  endif()
endforeach()
list(LENGTH signer signers)
if(NOT signers EQUAL 1)
  message(FATAL_ERROR "The signature of the DLLs carries no single end certificate: ${subjects}")
endif()
execute_process(COMMAND "${natives_openssl}" x509 -in "${work}/certificate-${signer}.pem" -noout
    -fingerprint -sha256 OUTPUT_VARIABLE fingerprint OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "^.*=" "" fingerprint "${fingerprint}")

set(record "${CPACK_TEMPORARY_DIRECTORY}/BUILD-INFO.txt")
file(READ "${record}" text)
set(unsigned "${CPACK_NATIVES_AUTHENTICODE_UNSIGNED}")
if(text MATCHES "${unsigned}(\r?\n)")
  set(eol "${CMAKE_MATCH_1}")
else()
  message(FATAL_ERROR "The staged BUILD-INFO.txt has no line \"${unsigned}\" to replace.")
endif()
set(indent "                  ")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP signed_at "%Y-%m-%dT%H:%M:%SZ" UTC)
  set(signed_at "signed at ${signed_at} (SOURCE_DATE_EPOCH)")
else()
  set(signed_at "signed at the time of the build")
endif()
string(REPLACE "${unsigned}${eol}" "SHA-256, ${signed_at}, by${eol}${indent}${subject_${signer}}${eol}${indent}issued by ${issuer_${signer}}${eol}${indent}certificate SHA-256 fingerprint${eol}${indent}${fingerprint}${eol}${indent}detached signatures: ${CPACK_PACKAGE_FILE_NAME}-DLL${signature_suffix}${eol}"
  text "${text}")
file(WRITE "${record}" "${text}")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${record}"
    COMMAND_ERROR_IS_FATAL ANY)
endif()
message(STATUS "Signed ${CPACK_PACKAGE_FILE_NAME}'s DLLs (${mode}): ${subject_${signer}}")

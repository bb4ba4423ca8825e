# Checks that a Windows DLL carries the version resource of packaging/windows/version.rc.in, for
# the project's version. Script mode, on a DLL stripped or not:
#   cmake -DBINARY=Tolvane.dll -DOBJDUMP=x86_64-w64-mingw32-objdump -DVERSION=1.0.0
#         -DFILE_NAME=Tolvane.dll -P CheckVersionResource.cmake
# It reads the resource section's bytes: the fixed part (VS_FIXEDFILEINFO) must hold VERSION as
# the file's and the product's version, and the strings (UTF-16, each key followed by its value)
# must name VERSION, FILE_NAME and a company, description, copyright and product.
execute_process(COMMAND "${OBJDUMP}" -h "${BINARY}" OUTPUT_VARIABLE sections
  RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "failed: ${OBJDUMP} -h ${BINARY}")
endif()
# Idx Name Size VMA LMA File-offset Alignment
if(NOT sections MATCHES "\n *[0-9]+ \\.rsrc +([0-9a-f]+) +[0-9a-f]+ +[0-9a-f]+ +([0-9a-f]+)")
  message(FATAL_ERROR "${BINARY} has no resource section: no version resource")
endif()
math(EXPR size "0x${CMAKE_MATCH_1}")
math(EXPR offset "0x${CMAKE_MATCH_2}")
file(READ "${BINARY}" resources OFFSET ${offset} LIMIT ${size} HEX)

# The hex digits of a 32-bit value as it is stored (little-endian).
function(little_endian variable value)
  math(EXPR value "${value}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" value "${value}")
  string(LENGTH "${value}" length)
  while(length LESS 8)
    string(PREPEND value 0)
    math(EXPR length "${length} + 1")
  endwhile()
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" value "${value}")
  string(TOLOWER "${value}" value)
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# The hex digits of an ASCII text in UTF-16LE.
function(utf16 variable text)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${variable} "${hex}" PARENT_SCOPE)
endfunction()

set(missing "")
if(NOT VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "VERSION must be MAJOR.MINOR.PATCH, not ${VERSION}")
endif()
little_endian(most "(${CMAKE_MATCH_1} << 16) | ${CMAKE_MATCH_2}")
little_endian(least "${CMAKE_MATCH_3} << 16")
# The signature 0xFEEF04BD, the structure's version 1.0, then the file's and the product's.
if(NOT resources MATCHES "bd04effe00000100${most}${least}${most}${least}")
  list(APPEND missing "the fixed version ${VERSION}")
endif()

# A key, its zero terminator and up to one unit of padding, then the value.
foreach(pair IN ITEMS "FileVersion=${VERSION}" "ProductVersion=${VERSION}"
    "OriginalFilename=${FILE_NAME}" CompanyName FileDescription LegalCopyright ProductName)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 key)
  utf16(key_hex "${key}")
  if(pair MATCHES ";")
    list(GET pair 1 value)
    utf16(value_hex "${value}")
    set(value_hex "${value_hex}0000")
  else()
    set(value "a text")
    # At least one character that is not zero.
    set(value_hex "([0-9a-f][1-9a-f]|[1-9a-f]0)00")
  endif()
  if(NOT resources MATCHES "${key_hex}0000(0000)?${value_hex}")
    list(APPEND missing "${key} ${value}")
  endif()
endforeach()

if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "${BINARY}'s version resource lacks: ${missing}")
endif()
message(STATUS "${BINARY}: version resource of ${VERSION}")

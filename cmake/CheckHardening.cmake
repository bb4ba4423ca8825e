# Checks that a linked binary carries the hardening of cmake/Hardening.cmake. Script mode:
#   cmake -DFORMAT=ELF -DBINARY=lib.so -DREADELF=readelf -DOBJDUMP=objdump -DFORTIFY=3
#         -DCONTROL_FLOW=cet -DPROCESSOR=x86_64 -P ...
#   cmake -DFORMAT=PE -DBINARY=lib.dll -DOBJDUMP=x86_64-w64-mingw32-objdump
#         -DNM=x86_64-w64-mingw32-nm -DBITS=64 -DFORTIFY=2 -P ...
# ELF: full RELRO (a GNU_RELRO segment and immediate binding), a stack that is not executable,
# the stack protector's __stack_chk_fail, fortified libc calls (__*_chk) when FORTIFY is not 0,
# and the processor's control-flow protection (CONTROL_FLOW, NATIVES_CONTROL_FLOW of
# cmake/Hardening.cmake; cet when not given). Debian 12's crti.o and crtn.o carry no property note
# of CET or of BTI and PAC, so the linked binary has none either, though every object of ours
# has: the instructions are what can be seen. cet: the endbr64 (endbr32) landing pad of
# -fcf-protection at the start of the exported natives. branch-protection (aarch64): BTI landing
# pads (bti c), and the exported natives beginning by signing their return address (paciasp,
# itself a landing pad) that they authenticate (autiasp) before returning. none (s390x): nothing
# to check, and the output says so.
# PE: DYNAMIC_BASE and NX_COMPAT among the DLL characteristics, and HIGH_ENTROPY_VA for a 64-bit
# DLL (BITS=64; a 32-bit address space has no room for more entropy). In the symbols of the
# unstripped DLL (the runtime is linked in, so they are defined there, not imported): the stack
# protector's __stack_chk_fail and, when FORTIFY is not 0 and the DLL imports a copy of the C
# library that fortification covers (memcpy and the like), the checked copy (__memcpy_chk ...)
# that a fortified call goes to where the compiler cannot prove it fits. A 64-bit DLL has no
# aligned move of a 32- or 64-byte vector: GCC for Windows spills them to a stack aligned to 16
# bytes only, and the assembler's -muse-unaligned-vector-move (the Windows block of
# CMakeLists.txt) must have made every one unaligned.
set(missing "")
set(unchecked "")

function(tool_output variable)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}")
  endif()
  set(${variable} "${output}" PARENT_SCOPE)
endfunction()

macro(expect text regex what)
  if(NOT "${text}" MATCHES "${regex}")
    list(APPEND missing "${what}")
  endif()
endmacro()

if(FORMAT STREQUAL "ELF")
  tool_output(dynamic "${READELF}" --dynamic --wide "${BINARY}")
  tool_output(segments "${READELF}" --program-headers --wide "${BINARY}")
  tool_output(symbols "${READELF}" --dyn-syms --wide "${BINARY}")
  tool_output(code "${OBJDUMP}" --disassemble "${BINARY}")
  expect("${segments}" "GNU_RELRO" "RELRO (-z relro)")
  expect("${dynamic}" "\\(FLAGS\\)[^\n]*BIND_NOW" "immediate binding (-z now)")
  expect("${segments}" "GNU_STACK[^\n]* RW  " "a stack that is not executable (-z noexecstack)")
  expect("${symbols}" "UND __stack_chk_fail" "the stack protector (-fstack-protector-strong)")
  if(NOT FORTIFY EQUAL 0)
    expect("${symbols}" "UND __[a-z0-9_]+_chk@" "fortified calls (-D_FORTIFY_SOURCE=${FORTIFY})")
  endif()
  if(NOT DEFINED CONTROL_FLOW OR CONTROL_FLOW STREQUAL "cet")
    # An exported native begins with a landing pad for indirect branches.
    expect("${code}" "<Java_[A-Za-z0-9_]+>:\n[^\n]*endbr(64|32)"
      "control-flow protection (-fcf-protection)")
  elseif(CONTROL_FLOW STREQUAL "branch-protection")
    expect("${code}" "[\t ]bti[\t ]+c\n"
      "branch target identification (-mbranch-protection=standard)")
    expect("${code}" "<Java_[A-Za-z0-9_]+>:\n[^\n]*[\t ]paciasp"
      "signed return addresses (-mbranch-protection=standard)")
    expect("${code}" "[\t ]autiasp"
      "authenticated return addresses (-mbranch-protection=standard)")
  elseif(CONTROL_FLOW STREQUAL "none")
    set(unchecked "; ${PROCESSOR} has no control-flow protection to check")
  else()
    message(FATAL_ERROR "CONTROL_FLOW must be cet, branch-protection or none")
  endif()
elseif(FORMAT STREQUAL "PE")
  tool_output(headers "${OBJDUMP}" --private-headers "${BINARY}")
  # The flag names stand on the lines under the value, indented with tabs.
  string(REGEX MATCH "DllCharacteristics[^\n]*\n([\t ]+[A-Z_]+\n)*" characteristics "${headers}")
  expect("${characteristics}" "[\t ]DYNAMIC_BASE\n" "ASLR (--dynamicbase)")
  if(BITS EQUAL 64)
    expect("${characteristics}" "[\t ]HIGH_ENTROPY_VA\n" "64-bit ASLR entropy (--high-entropy-va)")
  endif()
  expect("${characteristics}" "[\t ]NX_COMPAT\n" "DEP (--nxcompat)")
  tool_output(symbols "${NM}" "${BINARY}")
  # x86 names carry one more leading underscore.
  expect("${symbols}" " T _?__stack_chk_fail\n" "the stack protector (-fstack-protector-strong)")
  # A DLL that imports none of the copies that fortification checks (Daskorn calls none) has
  # nothing to fortify.
  set(copies "memcpy|memmove|mempcpy|memset|strcpy|strcat|strncpy|strncat")
  if(NOT FORTIFY EQUAL 0 AND headers MATCHES "\n\t[0-9a-f]+[\t ]+[0-9]+ +(${copies})\n")
    expect("${symbols}" " T _?__(${copies})_chk\n" "fortified calls (-D_FORTIFY_SOURCE=${FORTIFY})")
  endif()
  if(BITS EQUAL 64)
    # The code of libcrypto is large: grep reads the disassembly as it comes.
    execute_process(COMMAND "${OBJDUMP}" --disassemble "${BINARY}"
      COMMAND grep -m 1 -E "[[:space:]]vmov(dqa|aps|apd)[[:alnum:]]*[[:space:]][^#]*%[yz]mm"
      OUTPUT_VARIABLE aligned RESULTS_VARIABLE statuses)
    list(GET statuses 0 disassembled)
    list(GET statuses 1 found)
    # On a match grep stops reading, and objdump may end on the broken pipe.
    if(found EQUAL 0)
      string(STRIP "${aligned}" aligned)
      list(APPEND missing
        "unaligned moves of 32- and 64-byte vectors (-Wa,-muse-unaligned-vector-move), not: ${aligned}")
    elseif(NOT found EQUAL 1 OR NOT disassembled EQUAL 0)
      message(FATAL_ERROR "failed: ${OBJDUMP} --disassemble ${BINARY} | grep")
    endif()
  endif()
else()
  message(FATAL_ERROR "FORMAT must be ELF or PE")
endif()

if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "${BINARY} lacks: ${missing}")
endif()
message(STATUS "${BINARY}: hardened${unchecked}")

cmake_minimum_required(VERSION 3.25)
# Fails when LIBRARY refers to any form of operator new or to the exception machinery: the
# undefined symbols of its dynamic symbol table (nm). A library built without exceptions, whose
# code allocates only through malloc, refers to none of them.
find_program(NM nm REQUIRED)
execute_process(COMMAND "${NM}" -D --undefined-only --format=just-symbols "${LIBRARY}"
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" symbols "${symbols}")
# operator new and new[] of every form (_Znw*, _Zna*), throwing and catching (__cxa_*), the
# unwinder and the personality routine that catching and cleanups need, and the standard
# library's throwing helpers (std::__throw_*).
set(forbidden "")
foreach(symbol IN LISTS symbols)
  string(REGEX REPLACE "@.*$" "" name "${symbol}")
  if(name MATCHES "^_Zn[wa]"
      OR name MATCHES "^__cxa_(allocate_exception|throw|rethrow|begin_catch|end_catch|call_unexpected)$"
      OR name MATCHES "^(__gxx_personality_v0|_Unwind_Resume)$"
      OR name MATCHES "^_ZSt[0-9]+__throw_")
    list(APPEND forbidden "${name}")
  endif()
endforeach()
if(forbidden)
  message(FATAL_ERROR "${LIBRARY} refers to operator new or exceptions:\n  ${forbidden}")
endif()
message(STATUS "${LIBRARY} refers to no operator new and no exception machinery")

# The fuzz build's instrumentation, for every target defined after this point: AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage. The fuzzers themselves add the libFuzzer
# driver (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz build needs clang, e.g. -DCMAKE_CXX_COMPILER=clang++-14")
endif()
if(NOT NATIVES_SANITIZE STREQUAL "")
  message(FATAL_ERROR "The fuzz build brings its own sanitizers: leave NATIVES_SANITIZE empty")
endif()
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
  -fsanitize=fuzzer-no-link)
add_link_options(-fsanitize=address,undefined)

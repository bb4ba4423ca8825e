# Warnings that every target of ours compiles with.
add_library(natives_warnings INTERFACE)
target_compile_options(natives_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wmissing-declarations -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-qual -Wformat=2 -Wundef
  $<$<BOOL:${NATIVES_WERROR}>:-Werror>)

# No exceptions in the libraries: the natives catch nothing, and a failed allocation must be a null
# pointer, never libstdc++'s exception machinery (whose first use on a thread allocates, and aborts
# when it cannot). The compiler then rejects any throw or try in these sources; the test
# tolvane-no-exceptions checks the built library for any reference to operator new or to the
# exception machinery. Every target of the libraries links this.
add_library(natives_no_exceptions INTERFACE)
target_compile_options(natives_no_exceptions INTERFACE -fno-exceptions)

# Warnings that every target of ours compiles with.
add_library(natives_warnings INTERFACE)
target_compile_options(natives_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wmissing-declarations -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-qual -Wformat=2 -Wundef
  $<$<BOOL:${NATIVES_WERROR}>:-Werror>)

# Warnings are errors everywhere; format strings are checked.
set(VEXA_WARNINGS -Wall -Wextra -Werror -Wformat=2 -Wno-format-nonliteral -Wshadow -Wno-missing-field-initializers)
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:${VEXA_WARNINGS}>"
  "$<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>")

# Sanitizer builds. Everything is compiled with the sanitizer; only
# executables link its runtime, statically, so that it comes first when they
# run under umockdev's preload library. Shared libraries (the driver
# libraries, the plug-ins) link no runtime of their own and bind to the one in
# the executable that loads them: two runtimes in one process do not work.
if(VEXA_SANITIZE)
  set(VEXA_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  set(VEXA_SAN_EXE_LINK -static-libasan -static-libubsan)
elseif(VEXA_TSAN)
  set(VEXA_SAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  set(VEXA_SAN_EXE_LINK -static-libtsan)
else()
  set(VEXA_SAN_FLAGS "")
  set(VEXA_SAN_EXE_LINK "")
endif()
if(VEXA_SAN_FLAGS)
  add_compile_options(${VEXA_SAN_FLAGS})
endif()

# An executable links the undefined-behaviour runtime statically, and the
# linker takes only the handlers its own code calls; a library or plug-in it
# loads may report a check the executable never makes. So every handler is
# taken (-u): the runtime's list, read from its archive. The C++ checks'
# handlers (vptr and function types, ubsan_handlers_cxx.o) stay out: they
# need C++ type information, which a C program does not link, and nothing
# loaded makes those checks (the libraries are built without RTTI).
set(VEXA_UBSAN_HANDLERS "")
if(VEXA_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.a
                  OUTPUT_VARIABLE ubsan_archive OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_NM} -A -g --defined-only ${ubsan_archive}
                  OUTPUT_VARIABLE ubsan_symbols ERROR_QUIET RESULT_VARIABLE nm_status)
  string(REGEX MATCHALL "ubsan_handlers\\.o:[0-9a-f]+ T __ubsan_handle_[A-Za-z0-9_]+" ubsan_handlers
         "${ubsan_symbols}")
  list(REMOVE_DUPLICATES ubsan_handlers)
  if(nm_status OR NOT ubsan_handlers)
    message(FATAL_ERROR "no handlers found in the undefined-behaviour runtime '${ubsan_archive}'")
  endif()
  foreach(handler IN LISTS ubsan_handlers)
    string(REGEX REPLACE ".* T " "" handler "${handler}")
    list(APPEND VEXA_UBSAN_HANDLERS "LINKER:-u,${handler}")
  endforeach()
endif()

# Executables (tests, tools, the host programs) call this.
function(vexa_executable_link target)
  if(VEXA_SAN_FLAGS)
    target_link_options(${target} PRIVATE ${VEXA_SAN_FLAGS} ${VEXA_SAN_EXE_LINK} ${VEXA_UBSAN_HANDLERS})
  endif()
endfunction()

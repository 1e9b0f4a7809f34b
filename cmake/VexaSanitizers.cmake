# Sanitizer builds. The libraries and programs are compiled with the
# sanitizer; only executables link its runtime, statically, so that it comes
# first when they run under umockdev's preload library. Shared libraries (the
# driver libraries, the plug-ins) link no runtime of their own and bind to
# the one in the executable that loads them: two runtimes in one process do
# not work. Test and simulator code is compiled with less (below).
#
# In the address/undefined build executables are linked as position-dependent
# programs (-no-pie): the checks' data (the undefined-behaviour checks' source
# locations and type descriptions, the guarded globals' descriptions) holds
# pointers, which a position-independent program relocates at every start,
# 460,000 of them in vexa-platform, 12 MB of pages written: a start of the
# tool takes 18 instead of 28 ms of CPU, the build's test run 5 % less. The
# thread sanitizer needs position-independent programs.
if(VEXA_SANITIZE)
  set(VEXA_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  set(VEXA_SAN_EXE_LINK -static-libasan -static-libubsan -no-pie)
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

# Code that only tests or simulates. In the address/undefined build the
# checks are for the code under test, and instrumenting the test programs'
# own code (mostly GoogleTest's templates) and the simulator's (the JSON
# library's, GLib's and umockdev's inline code) took half their compile
# time. Test code (VEXA_TEST_CODE_FLAGS) keeps AddressSanitizer's guard
# zones around its stack objects, so that a library that writes or reads
# past a record a test hands it is still caught, but checks none of its own
# accesses, guards no globals and makes no undefined-behaviour checks. The
# simulator (vexa_build_independent_code) is compiled without sanitizers; what it
# copies into a caller's buffers goes through memcpy, which the runtime
# checks whoever calls it. A test program still links the runtime
# (vexa_executable_link): the libraries it loads need it, and their heap
# blocks are the runtime's whichever code allocates them.
#
# The thread-sanitizer build instruments everything: a synchronisation in
# code it does not see would show as a race in code it does.
#
# In every build test code is compiled with -g1: line tables without
# variables, so that a sanitizer's report or a debugger's backtrace still
# names file and line (a tenth of a test unit's compile time, and a third of
# its objects' size). The simulator's flags: vexa_build_independent_code().
set(VEXA_TEST_CODE_FLAGS -g1)
if(VEXA_SANITIZE)
  list(APPEND VEXA_TEST_CODE_FLAGS -fno-sanitize=undefined --param=asan-instrument-reads=0
       --param=asan-instrument-writes=0 --param=asan-globals=0
       -fno-sanitize-address-use-after-scope)
endif()
# What a source of the code under test that a test program compiles itself
# takes back (vexa_gtest).
set(VEXA_TESTED_CODE_FLAGS -g)
if(VEXA_SANITIZE)
  list(APPEND VEXA_TESTED_CODE_FLAGS -fsanitize=undefined --param=asan-instrument-reads=1
       --param=asan-instrument-writes=1 --param=asan-globals=1 -fsanitize-address-use-after-scope)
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

# Code that is not under test and is compiled alike in the plain and the
# address/undefined builds: the simulator, and test code that drives the
# programs under test as processes of their own and hands none of its
# memory to the code under test. A directory of such code calls this before
# making its targets: no sanitizer, no build type's flags (the directory
# adds the optimisation it wants), -g1 as all test and simulator code. With
# a compiler cache (VEXA_CCACHE_DIR, which the presets set) it is then
# compiled once for both builds. What differs between builds (where the
# programs are) must reach such code at run time, not on its compile line. A
# test program of such a directory that does call the code under test in its
# own process takes its build's flags back with vexa_instrumented_test_code().
# The thread-sanitizer build instruments all code (see above) and keeps its
# flags.
macro(vexa_build_independent_code)
  get_directory_property(_vexa_options COMPILE_OPTIONS)
  if(NOT VEXA_TSAN)
    if(VEXA_SAN_FLAGS OR VEXA_TEST_CODE_FLAGS)
      list(REMOVE_ITEM _vexa_options ${VEXA_SAN_FLAGS} ${VEXA_TEST_CODE_FLAGS})
    endif()
    foreach(_vexa_lang C CXX)
      foreach(_vexa_config DEBUG RELWITHDEBINFO RELEASE MINSIZEREL)
        set(CMAKE_${_vexa_lang}_FLAGS_${_vexa_config} "")
      endforeach()
      if(VEXA_COMPILER_CACHE_LAUNCHER)
        set(CMAKE_${_vexa_lang}_COMPILER_LAUNCHER ${VEXA_COMPILER_CACHE_LAUNCHER})
      endif()
    endforeach()
  endif()
  if(NOT "-g1" IN_LIST _vexa_options)
    list(APPEND _vexa_options -g1)
  endif()
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${_vexa_options}")
endmacro()

# A program of such a directory that calls the code under test in its own
# process: its code is test code of its build again (the sanitizer flags and
# VEXA_TEST_CODE_FLAGS), and the compiler cache is not asked for it.
function(vexa_instrumented_test_code target)
  if(NOT VEXA_TSAN)
    target_compile_options(${target} PRIVATE ${VEXA_SAN_FLAGS} ${VEXA_TEST_CODE_FLAGS})
    set_target_properties(${target} PROPERTIES C_COMPILER_LAUNCHER "" CXX_COMPILER_LAUNCHER "")
  endif()
endfunction()

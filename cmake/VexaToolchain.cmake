# How the compiler and the linker run; nothing here changes the code they
# make.
#
# GCC collects the garbage of its own heap once that has grown past 1 GiB,
# and then each time it has grown fivefold, instead of from 128 MiB on at
# every doubling (its defaults on a machine of this size): a test program's
# unit compiles in a tenth less time, the tool's and the simulator's in 5 to
# 8 % less, and none takes more than 200 MiB more memory for it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=400 --param=ggc-min-heapsize=1048576)
endif()

# The linker, given to the compiler as -fuse-ld=VEXA_LINKER; empty, the
# compiler's own default (GNU ld), as the Debian package build links. The
# presets take lld (Debian's lld): it links a test program in half the time.
set(VEXA_LINKER "" CACHE STRING "Linker for -fuse-ld= (empty: the compiler's default)")
if(VEXA_LINKER)
  include(CheckLinkerFlag)
  string(MAKE_C_IDENTIFIER "VEXA_LINKER_${VEXA_LINKER}_WORKS" works)
  check_linker_flag(CXX -fuse-ld=${VEXA_LINKER} ${works})
  if(NOT ${works})
    message(FATAL_ERROR "the compiler cannot link with -fuse-ld=${VEXA_LINKER}: install it "
                        "(scripts/install-deps.sh) or configure with -DVEXA_LINKER= for the default")
  endif()
  add_link_options(-fuse-ld=${VEXA_LINKER})
endif()

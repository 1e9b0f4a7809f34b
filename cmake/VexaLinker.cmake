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

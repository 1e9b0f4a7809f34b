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

# A compiler cache (Debian's ccache) for the code that compiles alike in
# several builds (vexa_build_independent_test_code): the presets keep it in
# build/ccache, shared by their builds, so that the plain build compiles such
# code and the address/undefined build finds it there. Paths under the
# source tree are taken relative to the build directory (base_dir) and the
# build directory itself is left out of the key (no hash_dir), so that
# build/default and build/asan, both two levels down, ask for the same
# objects; the compiler's own dependency file stands in for a preprocessor
# run (depend mode). Empty: no cache.
set(VEXA_CCACHE_DIR "" CACHE PATH "Compiler cache directory for build-independent code (empty: none)")
set(VEXA_COMPILER_CACHE_LAUNCHER "")
if(VEXA_CCACHE_DIR)
  find_program(VEXA_CCACHE ccache)
  if(NOT VEXA_CCACHE)
    message(FATAL_ERROR "VEXA_CCACHE_DIR is set but ccache is not installed: install it "
                        "(scripts/install-deps.sh) or configure with -DVEXA_CCACHE_DIR= for no cache")
  endif()
  set(VEXA_COMPILER_CACHE_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_DIR=${VEXA_CCACHE_DIR} CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 CCACHE_MAXSIZE=2G ${VEXA_CCACHE})
endif()

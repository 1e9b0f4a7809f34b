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

# Executables (tests, tools, the host programs) call this.
function(vexa_executable_link target)
  if(VEXA_SAN_FLAGS)
    target_link_options(${target} PRIVATE ${VEXA_SAN_FLAGS} ${VEXA_SAN_EXE_LINK})
  endif()
endfunction()

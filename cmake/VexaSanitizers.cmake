# Sanitizer builds. Test programs link the sanitizer runtime statically so that
# it comes first when they run under umockdev's preload library.
if(VEXA_SANITIZE)
  set(VEXA_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${VEXA_SAN_FLAGS})
  add_link_options(${VEXA_SAN_FLAGS})
  set(VEXA_SAN_EXE_LINK -static-libasan -static-libubsan)
elseif(VEXA_TSAN)
  set(VEXA_SAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${VEXA_SAN_FLAGS})
  add_link_options(${VEXA_SAN_FLAGS})
  set(VEXA_SAN_EXE_LINK -static-libtsan)
else()
  set(VEXA_SAN_EXE_LINK "")
endif()

# Executables (tests, tools, the host programs) call this.
function(vexa_executable_link target)
  if(VEXA_SAN_EXE_LINK)
    target_link_options(${target} PRIVATE ${VEXA_SAN_EXE_LINK})
  endif()
endfunction()

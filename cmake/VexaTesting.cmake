find_package(GTest REQUIRED)
include(GoogleTest)
find_program(UMOCKDEV_WRAPPER umockdev-wrapper REQUIRED)

# vexa_gtest(<target> SOURCES <file> ... [LIBS <lib> ...] [UMOCKDEV])
# A GoogleTest program whose cases CTest lists one by one. UMOCKDEV runs the
# program (discovery and every case) under umockdev's preload library, which
# tests on the virtual chassis need.
function(vexa_gtest target)
  cmake_parse_arguments(T "UMOCKDEV" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  vexa_executable_link(${target})
  set(props "")
  if(T_UMOCKDEV)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${UMOCKDEV_WRAPPER})
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

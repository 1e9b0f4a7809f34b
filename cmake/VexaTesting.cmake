find_package(GTest REQUIRED)
include(GoogleTest)
find_program(UMOCKDEV_WRAPPER umockdev-wrapper REQUIRED)

# vexa_gtest(<target> SOURCES <file> ... [LIBS <lib> ...] [LABELS <label> ...] [UMOCKDEV])
# A GoogleTest program whose cases CTest lists one by one. UMOCKDEV runs the
# program (discovery and every case) under umockdev's preload library, which
# tests on the virtual chassis need, with the simulator's own in front of it
# (sim/vexa-sim-wrapper: the chassis's in-process transport). The label "threads" (LABELS threads)
# marks the programs that the thread-sanitizer build runs.
function(vexa_gtest target)
  cmake_parse_arguments(T "UMOCKDEV" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  # A source of the code under test (outside tests/) that the program
  # compiles itself keeps the checks test code goes without.
  foreach(source IN LISTS T_SOURCES)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    string(FIND ${path} ${PROJECT_SOURCE_DIR}/tests/ in_tests)
    if(NOT in_tests EQUAL 0 AND VEXA_TESTED_CODE_FLAGS)
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "${VEXA_TESTED_CODE_FLAGS}"
                                                       SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  # A program's sources are compiled as one unit: most of each test file's
  # compile time is the same test-framework and simulator headers.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  vexa_executable_link(${target})
  if(T_UMOCKDEV)
    get_property(sim_wrapper GLOBAL PROPERTY VEXA_SIM_WRAPPER)
    if(sim_wrapper)
      set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${sim_wrapper})
      add_dependencies(${target} vexa_sim_preload vexa-sim-wrapper)
    else()
      set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${UMOCKDEV_WRAPPER})
    endif()
  endif()
  # One label per program (discovered tests take a single label value): the
  # program's name, or the label it was given.
  list(LENGTH T_LABELS label_count)
  if(label_count GREATER 1)
    message(FATAL_ERROR "vexa_gtest(${target}): one label only, got '${T_LABELS}'")
  endif()
  set(labels ${target})
  if(T_LABELS)
    set(labels ${T_LABELS})
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 LABELS "${labels}")
  set_property(GLOBAL APPEND PROPERTY VEXA_TEST_PROGRAMS_${labels} ${target})
endfunction()

# vexa_label_target(<label>)
# The target vexa_tests_<label>: the programs of that label and what they
# need to run, and nothing else (the thread-sanitizer build makes only it).
function(vexa_label_target label)
  get_property(programs GLOBAL PROPERTY VEXA_TEST_PROGRAMS_${label})
  add_custom_target(vexa_tests_${label})
  if(programs)
    add_dependencies(vexa_tests_${label} ${programs})
  endif()
endfunction()

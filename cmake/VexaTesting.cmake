find_package(GTest REQUIRED)
find_program(UMOCKDEV_WRAPPER umockdev-wrapper REQUIRED)

# Where the test programs write their results (one GoogleTest XML report per
# CTest entry); scripts/test.sh counts the cases in them.
set(VEXA_TEST_RESULTS_DIR ${PROJECT_BINARY_DIR}/test-results)

# vexa_gtest(<target> SOURCES <file> ... [LIBS <lib> ...] [LABELS <label> ...] [UMOCKDEV])
# A GoogleTest program, run by CTest in shards: VEXA_TEST_SHARDS_<target>
# entries, or VEXA_TEST_SHARDS, each a process that runs its share of the
# cases (GoogleTest's GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX), named
# <target>.<k>of<n> (<target> when there is one). The patterns of
# VEXA_TEST_ALONE_<target> name the cases that need a process to themselves:
# each pattern is an entry of its own, <target>.alone<k>, and the shards leave
# its cases out. A process per shard instead of one per case: the start of a
# test program (the sanitizer's runtime, the driver libraries, the test bed's
# namespace) cost more than most of its cases. Every entry is labelled with
# the program's name and the LABELS given; "threads" marks the programs that
# the thread-sanitizer build runs. UMOCKDEV runs the program under umockdev's
# preload library, which tests on the virtual chassis need, with the
# simulator's own in front of it (sim/vexa-sim-wrapper: the chassis's
# in-process transport). tests/README.md tells how to run one case.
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
  set(labels ${target} ${T_LABELS})
  set(shards ${VEXA_TEST_SHARDS})
  if(DEFINED VEXA_TEST_SHARDS_${target})
    set(shards ${VEXA_TEST_SHARDS_${target}})
  endif()
  if(NOT shards MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "vexa_gtest(${target}): '${shards}' shards: a whole number from 1 on")
  endif()
  set(entries "")
  set(filter "")
  set(alone "${VEXA_TEST_ALONE_${target}}")
  if(alone)
    list(JOIN alone ":" patterns)
    set(filter --gtest_filter=-${patterns})
    set(k 0)
    foreach(pattern IN LISTS alone)
      math(EXPR k "${k} + 1")
      add_test(NAME ${target}.alone${k} COMMAND ${target} --gtest_filter=${pattern})
      list(APPEND entries ${target}.alone${k})
      set_property(TEST ${target}.alone${k} PROPERTY ENVIRONMENT
                   GTEST_OUTPUT=xml:${VEXA_TEST_RESULTS_DIR}/${target}.alone${k}.xml)
      # A pattern that matches no case (a case renamed) fails.
      set_property(TEST ${target}.alone${k} PROPERTY FAIL_REGULAR_EXPRESSION
                   "\\[==========\\] Running 0 tests from")
    endforeach()
  endif()
  foreach(k RANGE 1 ${shards})
    set(name ${target}.${k}of${shards})
    if(shards EQUAL 1)
      set(name ${target})
    endif()
    math(EXPR index "${k} - 1")
    add_test(NAME ${name} COMMAND ${target} ${filter})
    list(APPEND entries ${name})
    set_property(TEST ${name} PROPERTY ENVIRONMENT GTEST_TOTAL_SHARDS=${shards}
                 GTEST_SHARD_INDEX=${index} GTEST_OUTPUT=xml:${VEXA_TEST_RESULTS_DIR}/${name}.xml)
  endforeach()
  # The programs split most start first (CTest runs the costlier entries
  # first when it has no times of an earlier run).
  set_tests_properties(${entries} PROPERTIES LABELS "${labels}" TIMEOUT 300 COST ${shards}
                                             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_property(GLOBAL APPEND PROPERTY VEXA_TEST_PROGRAMS ${target})
  set_property(GLOBAL PROPERTY VEXA_TEST_ENTRIES_${target} ${entries})
  foreach(label IN LISTS T_LABELS)
    set_property(GLOBAL APPEND PROPERTY VEXA_TEST_PROGRAMS_${label} ${target})
  endforeach()
endfunction()

# vexa_test_settings_check()
# Every VEXA_TEST_SHARDS_<target> and VEXA_TEST_ALONE_<target> names a
# program of vexa_gtest: a setting left behind by a renamed program is an
# error, not a setting that no longer applies.
function(vexa_test_settings_check)
  get_property(programs GLOBAL PROPERTY VEXA_TEST_PROGRAMS)
  get_directory_property(variables VARIABLES)
  foreach(variable IN LISTS variables)
    if(variable MATCHES "^VEXA_TEST_(SHARDS|ALONE)_(.+)$" AND NOT CMAKE_MATCH_2 IN_LIST programs)
      message(FATAL_ERROR "${variable}: no test program ${CMAKE_MATCH_2}")
    endif()
  endforeach()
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

# Adds VARIABLE=VALUE settings to the environment of every CTest entry of a
# test program made by vexa_gtest.
function(vexa_test_environment target)
  get_property(entries GLOBAL PROPERTY VEXA_TEST_ENTRIES_${target})
  if(NOT entries)
    message(FATAL_ERROR "vexa_test_environment: no test program ${target}")
  endif()
  set_property(TEST ${entries} APPEND PROPERTY ENVIRONMENT ${ARGN})
endfunction()

# Where this build put the programs and libraries that a directory's tests
# run, for test code compiled alike in every build
# (vexa_build_independent_code()): a static library LIBRARY of the
# generated build_paths.hpp, which declares NAMESPACE::build::NAME for each
# NAME TARGET pair, and build_paths.cpp, which gives each the path of its
# TARGET in this build. The header is the same in every build; only the
# small source differs.
#
#     vexa_build_paths(vexa_sim_test_paths NAMESPACE sim_test
#                      PATHS chassis_sim chassis-sim plain_rw sim_plain_rw)
function(vexa_build_paths library)
  cmake_parse_arguments(P "" "NAMESPACE" "PATHS" ${ARGN})
  list(LENGTH P_PATHS count)
  math(EXPR odd "${count} % 2")
  if(NOT P_NAMESPACE OR count EQUAL 0 OR odd)
    message(FATAL_ERROR "vexa_build_paths(${library}): NAMESPACE and NAME TARGET pairs needed")
  endif()
  set(declarations "")
  set(definitions "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET P_PATHS ${i} name)
    list(GET P_PATHS ${j} target)
    string(APPEND declarations "extern const char *const ${name};\n")
    string(APPEND definitions "const char *const ${name} = \"$<TARGET_FILE:${target}>\";\n")
  endforeach()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/build_paths)
  file(GENERATE OUTPUT ${dir}/build_paths.hpp CONTENT
"// Generated: where this build puts the programs the tests run.
#pragma once

namespace ${P_NAMESPACE}::build
{

${declarations}
} // namespace ${P_NAMESPACE}::build
")
  file(GENERATE OUTPUT ${dir}/build_paths.cpp CONTENT
"// Generated: where this build put the programs the tests run.
#include \"build_paths.hpp\"

namespace ${P_NAMESPACE}::build
{

${definitions}
} // namespace ${P_NAMESPACE}::build
")
  add_library(${library} STATIC ${dir}/build_paths.cpp)
  target_include_directories(${library} PUBLIC ${dir})
endfunction()

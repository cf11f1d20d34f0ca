# Helpers shared by every folder of the build.

# zv_library(<target> <output file name> SOURCES ... [LINKS ...] [PRIVATE_LINKS ...])
# A deliverable or stand-in shared library whose file carries the exact name
# the system loads it by (for example ZCL310.dll or ZMEM32.FLT).
function(zv_library target output)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  get_filename_component(stem ${output} NAME_WE)
  string(LENGTH "${stem}" stem_len)
  string(SUBSTRING "${output}" ${stem_len} -1 suffix)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${stem}
    SUFFIX "${suffix}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

# zv_test(<target> SOURCES ... [LINKS ...])
# A GoogleTest suite, known to ctest twice: each test in a process of its own
# ("<target>.<suite>.<test>", label "each"), and the whole binary in one
# process, its tests shuffled ("<target>.whole", label "whole"), since a
# caller meets the libraries' process-wide state in one process too. Every
# test gets its own temporary ZIVRA_ROOT (see tests/support). The shuffle's
# seed is GTEST_RANDOM_SEED when set (scripts/test.sh fixes and prints it),
# else a new one that the run prints.
function(zv_test target)
  if(NOT ZV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} zv_test_main GTest::gtest GTest::gmock)
  # Optimising, GCC 12 warns of the standard library's own string and vector
  # code inlined into test bodies (false positives of these two checks).
  target_compile_options(${target} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-restrict -Wno-free-nonheap-object>)
  gtest_discover_tests(${target}
    TEST_PREFIX "${target}."
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "ZV_OUTPUT_DIR=${ZV_OUTPUT_DIR}" LABELS each
    DISCOVERY_TIMEOUT 60)
  add_test(NAME ${target}.whole COMMAND ${target} --gtest_shuffle WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${target}.whole PROPERTIES ENVIRONMENT "ZV_OUTPUT_DIR=${ZV_OUTPUT_DIR}" LABELS whole)
endfunction()

# zv_bench(<target> SOURCES ... [LINKS ...])
function(zv_bench target)
  if(NOT ZV_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# zv_fuzz_folder(<test name> <build folder name>)
# The libFuzzer targets of the calling folder's fuzz/ need clang. Built with
# clang, the tree builds them as a subfolder; otherwise, with clang at hand,
# the suite builds them apart (in <build folder name> of the build) and runs
# each for a bounded time.
function(zv_fuzz_folder test_name build_name)
  find_program(ZV_CLANGXX clang++)
  if(ZV_BUILD_TESTS AND ZV_CLANGXX AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_test(NAME ${test_name}
      COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/run_fuzzers.sh ${CMAKE_BINARY_DIR}/${build_name} 15
              ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
    set_tests_properties(${test_name} PROPERTIES TIMEOUT 300 LABELS fuzz)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_subdirectory(fuzz)
  endif()
endfunction()

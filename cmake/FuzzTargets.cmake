# Included by every fuzz/ folder, after its project() when it is configured on
# its own (which needs clang):
#   cmake -S <folder>/fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++
#   cmake --build build-fuzz && build-fuzz/<target> -max_total_time=60

if(CMAKE_SOURCE_DIR STREQUAL CMAKE_CURRENT_SOURCE_DIR)
  set(CMAKE_CXX_STANDARD 20)
  set(CMAKE_CXX_STANDARD_REQUIRED ON)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "the fuzz targets need clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
endif()

get_filename_component(ZV_FUZZ_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

# zv_fuzz_target(<target> SOURCES ... [INCLUDES ...] [LINKS ...] [DEFINITIONS ...])
# The code under test is compiled into the target so that the fuzzer sees
# its branches.
function(zv_fuzz_target target)
  cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDES;LINKS;DEFINITIONS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${ARG_INCLUDES})
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
  target_compile_options(${target} PRIVATE -g -O1 -fsanitize=fuzzer,address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${target} PRIVATE ${ARG_LINKS})
endfunction()

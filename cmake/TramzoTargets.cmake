# Helpers every folder uses, so that warnings, sanitizers and output places stay uniform.

set(TRAMZO_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(TRAMZO_RESOURCE_DIR ${CMAKE_SOURCE_DIR}/resources)
# Derived resources (pictures drawn from SVG sources, generated sounds) land here.
set(TRAMZO_GENERATED_RESOURCE_DIR ${CMAKE_BINARY_DIR}/resources)

add_library(tramzo_options INTERFACE)
target_compile_options(tramzo_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
  # No fused multiply-adds: arm64 has them and x86-64 does not, and a fused a·b+c rounds once
  # where the two steps round twice, so the drawing's network input (and every picture) would
  # come out a grey level apart on the phone and on the machine that prepares training data.
  -ffp-contract=off)
target_compile_definitions(tramzo_options INTERFACE
  TRAMZO_SOURCE_DIR="${TRAMZO_SOURCE_DIR}"
  TRAMZO_RESOURCE_DIR="${TRAMZO_RESOURCE_DIR}"
  TRAMZO_GENERATED_RESOURCE_DIR="${TRAMZO_GENERATED_RESOURCE_DIR}")
if(TRAMZO_SANITIZE)
  target_compile_options(tramzo_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(tramzo_options INTERFACE -fsanitize=address,undefined)
endif()

if(TRAMZO_BUILD_FUZZ)
  # Coverage feedback for libFuzzer in every library the fuzz targets link. The sanitizer build's
  # tests run on these libraries too, so the default is the counters alone: comparison tracing
  # (what -fsanitize=fuzzer-no-link adds) doubles the test suite's run time.
  set(TRAMZO_FUZZ_COVERAGE "-fsanitize-coverage=inline-8bit-counters,pc-table" CACHE STRING
      "The coverage instrumentation of the libraries the fuzz targets link")
  separate_arguments(_fuzz_coverage UNIX_COMMAND "${TRAMZO_FUZZ_COVERAGE}")
  target_compile_options(tramzo_options INTERFACE ${_fuzz_coverage})
  # clang 14 cannot emit coroutine code that has both coverage counters and UBSan's check of
  # calls through function pointers ("Cannot represent a difference across sections").
  target_compile_options(tramzo_options INTERFACE -fno-sanitize=function)
endif()

# tramzo_library(NAME SOURCES... [DEPS targets...]) — one static library per layer or subsystem.
function(tramzo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC tramzo_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# tramzo_test(NAME SOURCES... [DEPS targets...] [LABELS labels...]) — a GoogleTest executable
# registered with CTest.
function(tramzo_test name)
  if(NOT TRAMZO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE tramzo_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Test files are compiled in batches of one translation unit each: most of a test file's
  # compile time is code generation for the inline code it shares with its neighbours (fixtures,
  # the harness, the test framework), which a batch generates once. Names at file scope in one
  # test program must therefore differ between its files.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${TRAMZO_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 8)
  include(GoogleTest)
  # Tests keep their files (and the data folder of code that never names one, such as the
  # analytics log) inside the build tree, never in the user's own data folder.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${ARG_LABELS}"
               ENVIRONMENT "TRAMZO_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
               ENVIRONMENT_MODIFICATION "TRAMZO_DATA_DIR=set:${CMAKE_BINARY_DIR}/test-tmp/data")
endfunction()

# tramzo_bench(NAME SOURCES... [DEPS targets...]) — a benchmark run as `./tramzo bench NAME`.
# It prints its figures as `NAME: VALUE UNIT` lines, the headline figure last.
function(tramzo_bench name)
  if(NOT TRAMZO_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  string(REPLACE "-" "_" target "bench_${name}")
  add_executable(${target} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE tramzo_options ${ARG_DEPS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  set_property(GLOBAL APPEND PROPERTY TRAMZO_PROGRAMS ${target})
endfunction()

# tramzo_fuzz(NAME SOURCES... [DEPS targets...]) — a libFuzzer target, run briefly by the tests.
function(tramzo_fuzz name)
  if(NOT TRAMZO_BUILD_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  string(REPLACE "-" "_" target "fuzz_${name}")
  add_executable(${target} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${target} PRIVATE tramzo_options ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzzers ${target})
endfunction()

# tramzo_subdirectories([BINARY_SUFFIX text]) — adds every child folder that has a
# CMakeLists.txt. The glob is re-checked at every build, so a folder that arrives with a merge
# joins without a fresh configure. bench/ gives its children a suffixed build folder, so that
# bench/NAME/ may build the benchmark build/<preset>/bench/NAME.
macro(tramzo_subdirectories)
  cmake_parse_arguments(_SUBDIRS "" "BINARY_SUFFIX" "" ${ARGN})
  file(GLOB _child_lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT _child_lists)
  foreach(_child_list IN LISTS _child_lists)
    get_filename_component(_child ${_child_list} DIRECTORY)
    add_subdirectory(${_child} ${CMAKE_CURRENT_BINARY_DIR}/${_child}${_SUBDIRS_BINARY_SUFFIX})
  endforeach()
endmacro()

# tramzo_generated_resources(TARGET...) — targets that write files into the generated resources;
# the staged assets wait for them.
function(tramzo_generated_resources)
  set_property(GLOBAL APPEND PROPERTY TRAMZO_GENERATED_RESOURCE_TARGETS ${ARGN})
endfunction()

# tramzo_assets — stages every run-time resource with its index into TRAMZO_ASSETS_DIR
# (cmake/StageAssets.cmake): the APK's assets folder. Built by default only for Android.
function(tramzo_add_assets_target)
  set(default)
  if(ANDROID)
    set(default ALL)
  endif()
  set(TRAMZO_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets CACHE PATH "Where tramzo_assets stages the APK's assets")
  set(TRAMZO_STAGED_ASSETS_DIR ${TRAMZO_ASSETS_DIR} PARENT_SCOPE)
  add_custom_target(tramzo_assets ${default}
    COMMAND ${CMAKE_COMMAND} -DOUT=${TRAMZO_ASSETS_DIR}
            -DSOURCES=${TRAMZO_RESOURCE_DIR}$<SEMICOLON>${TRAMZO_GENERATED_RESOURCE_DIR}
            -P ${TRAMZO_SOURCE_DIR}/cmake/StageAssets.cmake
    VERBATIM)
  get_property(generators GLOBAL PROPERTY TRAMZO_GENERATED_RESOURCE_TARGETS)
  if(generators)
    add_dependencies(tramzo_assets ${generators})
  endif()
endfunction()

# Shared build rules: warnings, sanitizers, and the per-library helpers.

if(ORBEL_FUZZ)
  # Every library is instrumented for the fuzzers; only the fuzz targets link
  # libFuzzer's main.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORBEL_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ORBEL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ORBEL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ORBEL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ORBEL_SANITIZE must be address, thread or empty")
endif()

set(ORBEL_WARNINGS -Wall -Wextra -Werror)
# GCC 12's -O3 inlining reports overlapping copies and uninitialised variant
# members in the standard library's own code; they stay warnings there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "Release")
  list(APPEND ORBEL_WARNINGS -Wno-error=restrict -Wno-error=maybe-uninitialized)
endif()
if(ORBEL_FUZZ)
  set(ORBEL_WARNINGS -Wall -Wextra)  # g++ is the judge of warnings
endif()

# orbel_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [DSP])
# One static library per subsystem folder. DSP code keeps the exact float
# arithmetic: no contraction into FMA, never fast-math.
function(orbel_library name)
  cmake_parse_arguments(ARG "DSP" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ORBEL_WARNINGS})
  if(ARG_DSP)
    target_compile_options(${name} PUBLIC -ffp-contract=off -fno-fast-math)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# orbel_test(<name> LABELS ... SOURCES ... [LIBS ...])
# Every test carries its library's label; threaded suites add "threads".
function(orbel_test name)
  cmake_parse_arguments(ARG "" "" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ORBEL_WARNINGS})
  target_link_libraries(${name} PRIVATE orbel_test_support ${ARG_LIBS} GTest::gtest_main GTest::gmock Threads::Threads ${CMAKE_DL_LIBS})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  # gtest_discover_tests cannot pass list-valued properties, so labels and
  # environment are applied by a script CTest runs after the tests are defined.
  # The executable's screenshots run on wall time: they run alone, so the
  # other tests' load cannot make them miss their moment.
  set(serial "")
  if("gui" IN_LIST ARG_LABELS)
    set(serial " RUN_SERIAL TRUE")
  endif()
  set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${label_script}
    "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES TIMEOUT 300${serial} LABELS \"${ARG_LABELS}\" ENVIRONMENT \"ORBEL_TEST_BINARY_DIR=${CMAKE_CURRENT_BINARY_DIR};ORBEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
endfunction()

# orbel_test_again(<name> SUFFIX <suffix> LABELS ... ENVIRONMENT ...)
# Registers every test of an orbel_test binary a second time, its names ending
# in <suffix>, run with the extra environment (for example a narrower vector
# width).
function(orbel_test_again name)
  cmake_parse_arguments(ARG "" "SUFFIX" "LABELS;ENVIRONMENT" ${ARGN})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_SUFFIX ${ARG_SUFFIX} TEST_LIST ${name}_again_TESTS)
  set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_again_labels.cmake)
  file(WRITE ${label_script}
    "if(DEFINED ${name}_again_TESTS)\n  set_tests_properties(\${${name}_again_TESTS} PROPERTIES TIMEOUT 300 LABELS \"${ARG_LABELS}\" ENVIRONMENT \"ORBEL_TEST_BINARY_DIR=${CMAKE_CURRENT_BINARY_DIR};ORBEL_SOURCE_DIR=${PROJECT_SOURCE_DIR};${ARG_ENVIRONMENT}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
endfunction()

# orbel_bench(<name> SOURCES ... [LIBS ...])
function(orbel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ORBEL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY ORBEL_BENCHMARKS ${name})
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt,
# so each subsystem brings its own folder without touching the others.
function(orbel_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# orbel_glob_library(<name> [DSP] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A library of every .cpp under the current folder, so new files need no
# edit here.
function(orbel_glob_library name)
  cmake_parse_arguments(ARG "DSP" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(SORT sources)
  if(NOT sources)
    return()  # a folder whose first files have not landed yet
  endif()
  if(ARG_DSP)
    set(dsp DSP)
  endif()
  orbel_library(${name} ${dsp} SOURCES ${sources} PUBLIC_LIBS ${ARG_PUBLIC_LIBS} PRIVATE_LIBS ${ARG_PRIVATE_LIBS})
endfunction()

# orbel_test_folder(<prefix> LABEL <label> LIBS ...)
# Every *_test.cpp under the current folder goes into <prefix>_tests; every
# *_threads_test.cpp into <prefix>_threads_tests, which also carries "threads".
function(orbel_test_folder prefix)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB_RECURSE threaded CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_threads_test.cpp)
  list(SORT all)
  list(SORT threaded)
  set(plain ${all})
  if(threaded)
    list(REMOVE_ITEM plain ${threaded})
  endif()
  file(GLOB_RECURSE helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fixture.cpp)
  if(plain)
    orbel_test(${prefix}_tests LABELS ${ARG_LABEL} SOURCES ${plain} ${helpers} LIBS ${ARG_LIBS})
  endif()
  if(threaded)
    orbel_test(${prefix}_threads_tests LABELS ${ARG_LABEL} threads SOURCES ${threaded} ${helpers} LIBS ${ARG_LIBS})
  endif()
endfunction()

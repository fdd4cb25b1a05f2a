# The test files are made by the same encoder helper the tests use.
orbel_bench(bench_decode
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pymo/bench_decode.cpp ${PROJECT_SOURCE_DIR}/tests/platform/decoder/AudioEncoder.cpp
  LIBS orbel_pymo PkgConfig::FFMPEG)
target_include_directories(bench_decode PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests)

orbel_bench(bench_analysis
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/analysis/bench_analysis.cpp
          ${PROJECT_SOURCE_DIR}/tests/tessel/fx/beatdetection/BeatSignals_fixture.cpp
  LIBS orbel_tessel)
target_include_directories(bench_analysis PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests/tessel/fx/beatdetection)

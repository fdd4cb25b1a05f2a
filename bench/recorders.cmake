orbel_bench(bench_recorders SOURCES ${CMAKE_CURRENT_LIST_DIR}/recorders/bench_recorders.cpp LIBS orbel_pymo)
target_include_directories(bench_recorders PRIVATE ${CMAKE_CURRENT_LIST_DIR})

orbel_bench(bench_toolkit SOURCES ${CMAKE_CURRENT_LIST_DIR}/tessel/bench_toolkit.cpp LIBS orbel_tessel)
target_include_directories(bench_toolkit PRIVATE ${CMAKE_CURRENT_LIST_DIR})

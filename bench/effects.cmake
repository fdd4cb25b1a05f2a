orbel_bench(bench_effects SOURCES ${CMAKE_CURRENT_LIST_DIR}/effects/bench_effects.cpp LIBS orbel_tessel)
target_include_directories(bench_effects PRIVATE ${CMAKE_CURRENT_LIST_DIR})

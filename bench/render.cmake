orbel_bench(bench_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/render/bench_render.cpp LIBS orbel_tessel)
target_include_directories(bench_render PRIVATE ${CMAKE_CURRENT_LIST_DIR})

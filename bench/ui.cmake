orbel_bench(bench_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/bench_ui.cpp LIBS orbel_platform_ui)
target_include_directories(bench_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR})

orbel_bench(bench_glview SOURCES ${CMAKE_CURRENT_LIST_DIR}/glview/bench_glview.cpp LIBS orbel_widgets)
target_include_directories(bench_glview PRIVATE ${CMAKE_CURRENT_LIST_DIR})

orbel_bench(bench_webexport SOURCES ${CMAKE_CURRENT_LIST_DIR}/webexport/bench_webexport.cpp LIBS orbel_sharing_webexport)
target_include_directories(bench_webexport PRIVATE ${CMAKE_CURRENT_LIST_DIR})

orbel_bench(bench_media SOURCES ${CMAKE_CURRENT_LIST_DIR}/media/bench_media.cpp LIBS orbel_platform_media)
target_include_directories(bench_media PRIVATE ${CMAKE_CURRENT_LIST_DIR})

orbel_bench(bench_xml SOURCES ${CMAKE_CURRENT_LIST_DIR}/foundation/bench_xml.cpp LIBS orbel_foundation)
target_include_directories(bench_xml PRIVATE ${CMAKE_CURRENT_LIST_DIR})

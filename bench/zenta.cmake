orbel_bench(bench_deck SOURCES ${CMAKE_CURRENT_LIST_DIR}/zenta/bench_deck.cpp LIBS orbel_tessel)
target_include_directories(bench_deck PRIVATE ${CMAKE_CURRENT_LIST_DIR})

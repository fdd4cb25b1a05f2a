orbel_bench(bench_sampler_slots SOURCES ${CMAKE_CURRENT_LIST_DIR}/sampler/bench_sampler_slots.cpp LIBS orbel_audio)
target_include_directories(bench_sampler_slots PRIVATE ${CMAKE_CURRENT_LIST_DIR})

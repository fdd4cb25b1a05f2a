orbel_bench(bench_audio_device SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio/bench_audio_device.cpp LIBS orbel_audio)
target_include_directories(bench_audio_device PRIVATE ${CMAKE_CURRENT_LIST_DIR})

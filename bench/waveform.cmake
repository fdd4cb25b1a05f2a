orbel_bench(bench_waveform SOURCES ${CMAKE_CURRENT_LIST_DIR}/waveform/bench_waveform.cpp LIBS orbel_screens)
target_include_directories(bench_waveform PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(bench_waveform PRIVATE ORBEL_SOURCE_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")

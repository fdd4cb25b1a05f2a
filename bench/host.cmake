orbel_bench(bench_host SOURCES ${CMAKE_CURRENT_LIST_DIR}/host/bench_host.cpp LIBS orbel_audio)
target_include_directories(bench_host PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(bench_host PRIVATE ORBEL_BUILD_RESOURCES_DIR="${ORBEL_BUILD_RESOURCES_DIR}")
add_dependencies(bench_host orbel_resources)

orbel_bench(bench_screens SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens/bench_screens.cpp LIBS orbel_screens orbel_audio)
target_include_directories(bench_screens PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(bench_screens PRIVATE ORBEL_BUILD_RESOURCES_DIR="${ORBEL_BUILD_RESOURCES_DIR}")
add_dependencies(bench_screens orbel_resources)

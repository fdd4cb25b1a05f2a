orbel_bench(bench_shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell/bench_shell.cpp LIBS orbel_screens orbel_audio)
target_include_directories(bench_shell PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(bench_shell PRIVATE ORBEL_BUILD_RESOURCES_DIR="${ORBEL_BUILD_RESOURCES_DIR}")
add_dependencies(bench_shell orbel_resources)

orbel_bench(bench_styled SOURCES ${CMAKE_CURRENT_LIST_DIR}/styled/bench_styled.cpp LIBS orbel_widgets)
target_include_directories(bench_styled PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(bench_styled PRIVATE ORBEL_BUILD_RESOURCES_DIR="${ORBEL_BUILD_RESOURCES_DIR}")
add_dependencies(bench_styled orbel_art_images)

# One display frame of the deck and mixer model, decks playing.
orbel_bench(bench_model SOURCES ${CMAKE_CURRENT_LIST_DIR}/model/bench_model.cpp LIBS orbel_model)
target_include_directories(bench_model PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(bench_model PRIVATE ORBEL_BUILD_RESOURCES_DIR="${ORBEL_BUILD_RESOURCES_DIR}")
add_dependencies(bench_model orbel_resources)

orbel_bench(bench_convert_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/recorderbrowser/bench_convert_dialog.cpp
  LIBS orbel_libraries_converter)
target_include_directories(bench_convert_dialog PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(bench_convert_dialog PRIVATE ORBEL_SOURCE_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")

find_package(CURL REQUIRED)
orbel_bench(bench_webimport SOURCES ${CMAKE_CURRENT_LIST_DIR}/webimport/bench_webimport.cpp
  LIBS orbel_sharing_webimport CURL::libcurl)
target_include_directories(bench_webimport PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests)

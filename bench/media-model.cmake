# The music picker's query model over a generated, tagged library.
pkg_check_modules(MEDIA_MODEL_BENCH REQUIRED IMPORTED_TARGET taglib libavformat libavcodec libavutil)
orbel_bench(bench_media_model
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/media-model/bench_media_model.cpp
          ${PROJECT_SOURCE_DIR}/tests/platform/media/songs/SongMaker.cpp
  LIBS orbel_libraries_media PkgConfig::MEDIA_MODEL_BENCH)
target_include_directories(bench_media_model PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests
                           ${PROJECT_SOURCE_DIR}/tests/platform/media/songs)

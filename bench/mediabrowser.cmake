# The music picker opened by a deck of the launched shell over a generated library.
pkg_check_modules(MUSIC_PICKER_BENCH REQUIRED IMPORTED_TARGET taglib libavformat libavcodec libavutil)
orbel_bench(bench_music_picker
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mediabrowser/bench_music_picker.cpp
          ${PROJECT_SOURCE_DIR}/tests/platform/media/songs/SongMaker.cpp
  LIBS orbel_libraries_mediabrowser orbel_screens orbel_audio PkgConfig::MUSIC_PICKER_BENCH)
target_include_directories(bench_music_picker PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests
                           ${PROJECT_SOURCE_DIR}/tests/platform/media/songs)
target_compile_definitions(bench_music_picker PRIVATE ORBEL_BUILD_RESOURCES_DIR="${ORBEL_BUILD_RESOURCES_DIR}")
add_dependencies(bench_music_picker orbel_resources)

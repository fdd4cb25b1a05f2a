# The whole analysis of a song file: both passes, waveform and beat files written.
orbel_bench(bench_song_analysis
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/analysis-song/bench_song_analysis.cpp
          ${PROJECT_SOURCE_DIR}/tests/platform/decoder/AudioEncoder.cpp
          ${PROJECT_SOURCE_DIR}/tests/tessel/fx/beatdetection/BeatSignals_fixture.cpp
  LIBS orbel_audio PkgConfig::FFMPEG)
target_include_directories(bench_song_analysis PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests
                           ${PROJECT_SOURCE_DIR}/tests/tessel/fx/beatdetection)

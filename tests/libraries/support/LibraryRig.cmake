# orbel_library_rig(<test target>): the browsers' test rig and what it stands
# on (the screens' rig, the model's service doubles, the view layer's test
# environment, the build's resources).
function(orbel_library_rig t)
  if(NOT TARGET ${t})
    return()
  endif()
  target_sources(${t} PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/libraries/support/LibraryRig_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/libraries/support/SampleSeed_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/screens/support/ScreenRig_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/model/support/ServiceDoubles_fixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/widgets/UiEnvironment_fixture.cpp)
  target_link_libraries(${t} PRIVATE orbel_screens orbel_model orbel_platform_media orbel_test_songs orbel_test_images)
  target_compile_definitions(${t} PRIVATE ORBEL_BUILD_RESOURCES_DIR="${ORBEL_BUILD_RESOURCES_DIR}")
  add_dependencies(${t} orbel_resources)
endfunction()

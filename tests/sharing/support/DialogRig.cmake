# orbel_sharing_dialog_tests(<folder> <library>): the tests of one of the
# sharing dialogs' folders, on the dialogs' rig (support/DialogRig.h) with
# libcurl as the browser, in the view layer's test environment (fonts, and
# fontconfig's own patterns kept from the leak report).
find_package(CURL REQUIRED)
include(${PROJECT_SOURCE_DIR}/tests/platform/ui/UiTests.cmake)
function(orbel_sharing_dialog_tests folder library)
  orbel_test_folder(sharing_${folder} LABEL sharing LIBS ${library} CURL::libcurl)
  set(t sharing_${folder}_tests)
  target_include_directories(${t} PRIVATE ${PROJECT_SOURCE_DIR}/tests/sharing)
  target_sources(${t} PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/ui/UiEnvironment_fixture.cpp)
  target_compile_definitions(${t} PRIVATE ORBEL_BUILD_RESOURCES_DIR="${ORBEL_BUILD_RESOURCES_DIR}")
  add_dependencies(${t} orbel_resources)
  orbel_ui_tests(sharing_${folder} sharing)
endfunction()

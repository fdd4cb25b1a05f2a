# GL and view-layer tests also carry the "ui" label and run headless on the
# software renderer. Replaces the test folder's labels and environment, so it
# repeats them.
function(orbel_ui_tests prefix label)
  foreach(kind tests threads_tests)
    set(t ${prefix}_${kind})
    if(NOT TARGET ${t})
      continue()
    endif()
    set(labels "${label};ui")
    if(kind STREQUAL "threads_tests")
      set(labels "${label};threads;ui")
    endif()
    set(env "ORBEL_TEST_BINARY_DIR=${CMAKE_CURRENT_BINARY_DIR};ORBEL_SOURCE_DIR=${PROJECT_SOURCE_DIR};SDL_VIDEODRIVER=offscreen;LIBGL_ALWAYS_SOFTWARE=1")
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${t}_ui.cmake)
    file(WRITE ${script}
      "if(DEFINED ${t}_TESTS)\n"
      "  set_tests_properties(\${${t}_TESTS} PROPERTIES TIMEOUT 300 LABELS \"${labels}\" ENVIRONMENT \"${env}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endforeach()
endfunction()

# The two ends of the fixture that keeps a test run's temporary folder clean (tests/CMakeLists.txt).
#   cmake -DFOLDER=<the run's TMPDIR> -DSTEP=prepare|check -P TemporaryFolder.cmake
# prepare: makes the folder, before the first test that needs it.
# check: after the last one, fails naming everything of ours (veldrin-*) a test left there, and
# removes it, so the next run is judged on its own leftovers.
if(NOT FOLDER OR NOT STEP MATCHES "^(prepare|check)$")
  message(FATAL_ERROR "usage: cmake -DFOLDER=DIR -DSTEP=prepare|check -P TemporaryFolder.cmake")
endif()
if(STEP STREQUAL "prepare")
  file(MAKE_DIRECTORY "${FOLDER}")
  return()
endif()
file(GLOB left LIST_DIRECTORIES true RELATIVE "${FOLDER}" "${FOLDER}/veldrin-*")
if(left)
  list(SORT left)
  list(LENGTH left count)
  list(JOIN left "\n  " names)
  list(TRANSFORM left PREPEND "${FOLDER}/")
  file(REMOVE_RECURSE ${left})
  message(FATAL_ERROR "The tests left ${count} entries in their temporary folder ${FOLDER} (now removed):\n  ${names}")
endif()
message(STATUS "Nothing left in ${FOLDER}")

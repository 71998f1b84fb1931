# Run by ctest (not by cmake) through a test binary's include file: registers one ctest test per
# GoogleTest suite of the binary, named after the suite and running `--gtest_filter=Suite.*`.
#
# One process per suite rather than per case: each process of a sanitized test binary pays
# about a second of start-up and exit (relocations, the sanitizer's set-up, the leak scan), which
# with hundreds of cases came to more CPU than the tests themselves.
#
# Inputs: VELDRIN_SUITES_EXE, VELDRIN_SUITES_NAME (the binary's target name), VELDRIN_SUITES_LABEL,
# VELDRIN_SUITES_ENVIRONMENT (may be empty), VELDRIN_SUITES_WORKING_DIRECTORY, VELDRIN_SUITES_FIXTURE
# (the fixture every suite requires; may be empty).

if(NOT EXISTS "${VELDRIN_SUITES_EXE}")
  add_test("${VELDRIN_SUITES_NAME}_NOT_BUILT" "${VELDRIN_SUITES_EXE}")
  set_tests_properties("${VELDRIN_SUITES_NAME}_NOT_BUILT" PROPERTIES LABELS "${VELDRIN_SUITES_LABEL}")
  return()
endif()

execute_process(COMMAND "${VELDRIN_SUITES_EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${VELDRIN_SUITES_WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE listed TIMEOUT 120)
if(NOT listed EQUAL 0)
  # Make the failure visible as a failing test instead of silently registering nothing.
  add_test("${VELDRIN_SUITES_NAME}_LISTING_FAILED" "${VELDRIN_SUITES_EXE}" --gtest_list_tests)
  set_tests_properties("${VELDRIN_SUITES_NAME}_LISTING_FAILED" PROPERTIES LABELS "${VELDRIN_SUITES_LABEL}")
  return()
endif()

string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start in the first column ("Suite." or "Prefix/Suite.  # TypeParam = ..."); case
  # lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_")
      continue()
    endif()
    add_test("${suite}" "${VELDRIN_SUITES_EXE}" "--gtest_filter=${suite}.*")
    set_tests_properties("${suite}" PROPERTIES
      LABELS "${VELDRIN_SUITES_LABEL}"
      WORKING_DIRECTORY "${VELDRIN_SUITES_WORKING_DIRECTORY}"
      TIMEOUT 900)
    if(VELDRIN_SUITES_ENVIRONMENT)
      set_tests_properties("${suite}" PROPERTIES ENVIRONMENT "${VELDRIN_SUITES_ENVIRONMENT}")
    endif()
    if(VELDRIN_SUITES_FIXTURE)
      set_tests_properties("${suite}" PROPERTIES FIXTURES_REQUIRED "${VELDRIN_SUITES_FIXTURE}")
    endif()
  endif()
endforeach()

# Helpers that keep every folder's CMakeLists.txt a few lines long.

# veldrin_library(NAME DIR <dir> [RECURSE] [DEPS targets...] [PCH headers...])
# One static library from the .cpp files of <dir> (and its subfolders with RECURSE). Headers are
# included from the repository root: #include "Platform/Foundation/RunLoop.h". Every path is the
# project's own (PROJECT_SOURCE_DIR), so the tree builds as another project's subdirectory too.
function(veldrin_library name)
  cmake_parse_arguments(ARG "RECURSE" "DIR" "DEPS;PCH;EXCLUDE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  endif()
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "/${ex}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  # Our own libraries appear only once their folder has sources; skip the ones not there yet.
  set(deps)
  foreach(dep ${ARG_DEPS})
    if(TARGET ${dep} OR dep MATCHES "::")
      list(APPEND deps ${dep})
    endif()
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${deps})
  # What a program outside the tree needs to use the library: our headers are C++20, and
  # sanitized objects need the sanitizer runtime at link time.
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_link_options(${name} INTERFACE ${VELDRIN_SANITIZER_LINK_OPTIONS})
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
  veldrin_unity_build(${name})
endfunction()

# veldrin_unity_build(TARGET)
# Compiles the target's files in batches of VELDRIN_UNITY_BATCH_SIZE. A batch reads as one file to
# the compiler, so names at file scope (an anonymous namespace's too) must differ between the
# files of one library.
function(veldrin_unity_build target)
  if(VELDRIN_UNITY_BATCH_SIZE GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELDRIN_UNITY_BATCH_SIZE})
    # Batched, a source reads as a header to the compiler, so a class holding a helper from its
    # file's anonymous namespace would draw a warning that means nothing here.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The tests' temporary folder. Every test runs with TMPDIR naming this folder of the build tree,
# whatever the caller's TMPDIR, and requires the fixture VELDRIN_TEST_FIXTURE, whose last test
# fails when a test left something of ours there (tests/CMakeLists.txt): a run that other runs
# share /tmp with sees only its own leftovers.
set(VELDRIN_TEST_TMPDIR ${PROJECT_BINARY_DIR}/test-tmp)
set(VELDRIN_TEST_FIXTURE VeldrinTemporaryFolder)

# veldrin_tests_in_temporary_folder()
# Puts every test the calling folder has registered so far, but the fixture's own, in the tests'
# temporary folder: called at the end of each CMakeLists.txt that adds tests with add_test.
function(veldrin_tests_in_temporary_folder)
  get_property(tests DIRECTORY PROPERTY TESTS)
  set(own)
  foreach(test ${tests})
    get_property(setup TEST ${test} PROPERTY FIXTURES_SETUP)
    get_property(cleanup TEST ${test} PROPERTY FIXTURES_CLEANUP)
    if(NOT "${setup}" STREQUAL "${VELDRIN_TEST_FIXTURE}" AND NOT "${cleanup}" STREQUAL "${VELDRIN_TEST_FIXTURE}")
      list(APPEND own ${test})
    endif()
  endforeach()
  if(own)
    set_property(TEST ${own} APPEND PROPERTY ENVIRONMENT "TMPDIR=${VELDRIN_TEST_TMPDIR}")
    set_property(TEST ${own} APPEND PROPERTY FIXTURES_REQUIRED ${VELDRIN_TEST_FIXTURE})
  endif()
endfunction()

# veldrin_tests(NAME DIR <dir under tests/> LABEL <label> [RECURSE] [EXCLUDE subfolders...] [DEPS targets...])
# One GoogleTest binary from tests/<dir>/*.cpp, each of its suites registered with ctest under LABEL.
# EXCLUDE leaves out subfolders that have a binary of their own.
function(veldrin_tests name)
  cmake_parse_arguments(ARG "RECURSE" "DIR;LABEL" "DEPS;EXCLUDE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp)
  endif()
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "/${ex}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} VeldrinTestSupport GTest::gmock)
  # The test support library's precompiled GoogleTest serves every binary: one header of 110 MB
  # built once instead of once a binary.
  target_precompile_headers(${name} REUSE_FROM VeldrinTestSupport)
  # Every test file pays for parsing GoogleTest and for instantiating its templates; compiled in
  # batches, like the libraries, the binaries cost a fraction of the CPU time.
  veldrin_unity_build(${name})
  set(environment "TMPDIR=${VELDRIN_TEST_TMPDIR}")
  if(VELDRIN_TSAN)
    list(APPEND environment "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan-suppressions.txt")
  endif()
  # One ctest test per suite, listed when ctest runs (cmake/GTestSuites.cmake says why).
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  file(GENERATE OUTPUT "${suites_file}" CONTENT
"set(VELDRIN_SUITES_EXE \"$<TARGET_FILE:${name}>\")
set(VELDRIN_SUITES_NAME \"${name}\")
set(VELDRIN_SUITES_LABEL \"${ARG_LABEL}\")
set(VELDRIN_SUITES_ENVIRONMENT \"${environment}\")
set(VELDRIN_SUITES_FIXTURE \"${VELDRIN_TEST_FIXTURE}\")
set(VELDRIN_SUITES_WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${suites_file}")
endfunction()

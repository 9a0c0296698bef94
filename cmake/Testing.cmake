include(GoogleTest)

# tessivar_add_test(NAME name LABEL label SOURCES ... LIBRARIES ...)
# One GoogleTest program; every test in it becomes a CTest test with the label.
function(tessivar_add_test)
  cmake_parse_arguments(TEST "" "NAME;LABEL" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
  add_executable(${TEST_NAME} ${TEST_SOURCES})
  target_link_libraries(${TEST_NAME} PRIVATE ${TEST_LIBRARIES} TestSupport GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${TEST_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Tests never touch the user's own folders.
  set(home ${CMAKE_BINARY_DIR}/test-home)
  set(environment "XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;TESSIVAR_TEST_PYTHON=${TESSIVAR_TEST_PYTHON};TESSIVAR_TEST_FIXTURES=${TESSIVAR_TEST_FIXTURES};TESSIVAR_SOURCE_DIR=${PROJECT_SOURCE_DIR};${TEST_ENVIRONMENT}")
  list(FILTER environment EXCLUDE REGEX "^$")
  # Test discovery flattens a list-valued ENVIRONMENT property into name and
  # value pairs and so would keep only the first variable; the tests run
  # through env(1) with all of them instead.
  set_target_properties(${TEST_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "env;${environment}")
  gtest_discover_tests(${TEST_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${TEST_LABEL})
endfunction()

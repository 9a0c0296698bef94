include(GoogleTest)

# tessivar_add_test(NAME name LABEL label SOURCES ... LIBRARIES ... [DESKTOP option...])
# One GoogleTest program; every test in it becomes a CTest test with the label.
# With DESKTOP, each test runs inside its own test desktop (tests/Support/test-desktop),
# given the options that follow, e.g. DESKTOP --window-manager openbox.
function(tessivar_add_test)
  cmake_parse_arguments(TEST "" "NAME;LABEL" "SOURCES;LIBRARIES;ENVIRONMENT;DESKTOP" ${ARGN})
  add_executable(${TEST_NAME} ${TEST_SOURCES})
  if(DEFINED TEST_DESKTOP OR "DESKTOP" IN_LIST TEST_KEYWORDS_MISSING_VALUES)
    set_target_properties(${TEST_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
      "${PROJECT_SOURCE_DIR}/tests/Support/test-desktop;${TEST_DESKTOP};--")
  endif()
  target_link_libraries(${TEST_NAME} PRIVATE ${TEST_LIBRARIES} TestSupport GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${TEST_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Tests never touch the user's own folders.
  set(home ${CMAKE_BINARY_DIR}/test-home)
  gtest_discover_tests(${TEST_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${TEST_LABEL}
               ENVIRONMENT "XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;TESSIVAR_TEST_PYTHON=${TESSIVAR_TEST_PYTHON};TESSIVAR_SOURCE_DIR=${PROJECT_SOURCE_DIR};${TEST_ENVIRONMENT}")
endfunction()

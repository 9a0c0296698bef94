include(GoogleTest)

# The entry point of every test program; it keeps tests out of the user's folders.
add_library(TestMain OBJECT ${PROJECT_SOURCE_DIR}/tests/Support/TestMain.cpp)
target_link_libraries(TestMain PRIVATE GTest::gtest GTest::gmock)
target_compile_definitions(TestMain PRIVATE TESSIVAR_TEST_HOME="${CMAKE_BINARY_DIR}/test-home")

# tessivar_add_test(NAME name LABEL label SOURCES ... LIBRARIES ...)
# One GoogleTest program; every test in it becomes a CTest test with the label.
function(tessivar_add_test)
  cmake_parse_arguments(TEST "" "NAME;LABEL" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${TEST_NAME} ${TEST_SOURCES} $<TARGET_OBJECTS:TestMain>)
  target_link_libraries(${TEST_NAME} PRIVATE ${TEST_LIBRARIES} TestSupport GTest::gtest GTest::gmock)
  target_compile_definitions(${TEST_NAME} PRIVATE
    TESSIVAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TESSIVAR_TEST_PYTHON="${TESSIVAR_TEST_PYTHON}")
  set_target_properties(${TEST_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${TEST_NAME} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${TEST_LABEL})
endfunction()

include(GoogleTest)

# The entry point of most test programs; it keeps tests out of the user's folders.
# Programs that run on a Qt event loop take QtTestMain instead, which does the same.
add_library(TestMain OBJECT ${PROJECT_SOURCE_DIR}/tests/Support/TestMain.cpp)
target_link_libraries(TestMain PRIVATE TestSupport GTest::gtest GTest::gmock)

# tessivar_add_test(NAME name LABEL label... [PERMISSIONS] [SERIAL] SOURCES ... LIBRARIES ... [LOCK resource] [DESKTOP option...])
# One GoogleTest program; every test in it becomes a CTest test with the labels.
# With LOCK, no two tests that name the resource run at once (a fixed port, say);
# with SERIAL, each test runs while no other test does.
# With DESKTOP, each test runs inside its own test desktop (tests/Support/test-desktop),
# given the options that follow, e.g. DESKTOP --window-manager openbox.
# PERMISSIONS marks a program whose tests depend on file permissions: they also
# carry the label "permissions", and .ci/run runs them once more as an ordinary
# user when it runs as root, who may write where users may not.
function(tessivar_add_test)
  cmake_parse_arguments(TEST "PERMISSIONS;SERIAL" "NAME;LOCK" "LABEL;SOURCES;LIBRARIES;DESKTOP" ${ARGN})
  list(GET TEST_LABEL 0 first_label)
  if("QtTestMain" IN_LIST TEST_LIBRARIES OR "WidgetsTestMain" IN_LIST TEST_LIBRARIES)
    add_executable(${TEST_NAME} ${TEST_SOURCES})
  else()
    add_executable(${TEST_NAME} ${TEST_SOURCES} $<TARGET_OBJECTS:TestMain>)
  endif()
  if(DEFINED TEST_DESKTOP OR "DESKTOP" IN_LIST TEST_KEYWORDS_MISSING_VALUES)
    set_target_properties(${TEST_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
      "${PROJECT_SOURCE_DIR}/tests/Support/test-desktop;${TEST_DESKTOP};--")
  endif()
  target_link_libraries(${TEST_NAME} PRIVATE ${TEST_LIBRARIES} TestSupport GTest::gtest GTest::gmock)
  target_compile_definitions(${TEST_NAME} PRIVATE
    TESSIVAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TESSIVAR_TEST_PYTHON="${TESSIVAR_TEST_PYTHON}")
  set_target_properties(${TEST_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(properties LABELS ${first_label})
  if(TEST_LOCK)
    list(APPEND properties RESOURCE_LOCK ${TEST_LOCK})
  endif()
  if(TEST_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${TEST_NAME} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
  set(labels ${TEST_LABEL})
  if(TEST_PERMISSIONS)
    list(APPEND labels permissions)
  endif()
  list(LENGTH labels label_count)
  if(label_count GREATER 1)
    # The discovery takes one label. The discovered tests exist only when
    # CTest reads this directory, after the discovery's own script, which
    # leaves their names in <name>_TESTS: a script after it sets them all.
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${TEST_NAME}_labels.cmake")
    file(WRITE "${script}"
      "if(${TEST_NAME}_TESTS)\n"
      "  set_tests_properties(\${${TEST_NAME}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  endif()
endfunction()

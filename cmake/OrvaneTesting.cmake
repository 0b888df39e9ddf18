# orvane_add_test(<name> [QT] [WHOLE] [PCH <set>] SOURCES <files...> LIBRARIES <targets...>
#                 [PROPERTIES <test properties...>])
# One GoogleTest executable per library, its cases registered with CTest one by one.
# WHOLE registers the program as one test instead, all its cases in one process: for
# programs whose fixture must show that each case leaves nothing behind for the next.
# PROPERTIES go to every test the program gives (PROCESSORS for cases that start
# heavy helpers, a TIMEOUT, ...).
# QT gives the executable a main that creates a QApplication (offscreen in CI).
# PCH compiles it with that set of precompiled headers and GoogleTest's
# (orvane_precompile_headers).
# A test's own files are compiled at -O1 outside Debug builds: the build type's
# optimisation of the test bodies costs much more compile time (about 40 % at
# -O3). The libraries under test keep the build type's flags.
# The files are compiled in batches, several files to one compiler run (CMake's
# unity build), so that GoogleTest's and the libraries' templates are compiled
# once per batch rather than once per file. Names at file level (case structs and
# helpers in anonymous namespaces) must therefore differ between a test's files.
set(ORVANE_TEST_COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-O1>)

function(orvane_add_test name)
  cmake_parse_arguments(ARG "QT;WHOLE" "PCH" "SOURCES;LIBRARIES;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE orvane_testsupport_qtmain)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE orvane_testsupport GTest::gtest GTest::gmock ${ARG_LIBRARIES})
  target_compile_options(${name} PRIVATE ${ORVANE_TEST_COMPILE_OPTIONS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(ARG_PCH)
    orvane_precompile_headers(${name} ${ARG_PCH} TEST)
  endif()
  if(ARG_WHOLE)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES})
  endif()
endfunction()

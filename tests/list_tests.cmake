# cmake -DINCLUDE=FILE -P list_tests.cmake: lists the tests of one test program as CTest would
# at its start (FILE is one of the *_include.cmake files that gtest_discover_tests writes: it
# runs the program with --gtest_list_tests when the program is newer than its last list).
# CTest runs those one after the other; scripts/test runs them side by side first, and CTest
# then finds every list up to date. What the list adds is CTest's business: here it goes nowhere.
cmake_minimum_required(VERSION 3.25)
function(add_test)
endfunction()
function(set_tests_properties)
endfunction()
# GoogleTest's listing module, included from a script run with -P, would also list a program
# given on the command line: there is none, the include file names it.
unset(CMAKE_SCRIPT_MODE_FILE)
include("${INCLUDE}")

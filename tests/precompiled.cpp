// The one source of the targets that hold the tests' precompiled headers (tests/CMakeLists.txt):
// the headers are the target's, this file only gives them a translation unit.

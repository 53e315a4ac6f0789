# Fails when a source file under the tests folder declares GoogleTest cases but
# no target of the build tree compiles it: a file dropped from its target (or
# never added) would otherwise leave its cases unrun while every lane passes.
#   cmake -DTESTS_DIR=<tests> -DBUILT=<file listing the compiled sources> -P CheckTestSources.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${BUILT}" _built)
file(GLOB_RECURSE _sources "${TESTS_DIR}/*.cpp" "${TESTS_DIR}/*.cc" "${TESTS_DIR}/*.cxx")
set(_unbuilt "")
foreach(_source IN LISTS _sources)
  file(STRINGS "${_source}" _cases REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(" LIMIT_COUNT 1)
  if(_cases AND NOT _source IN_LIST _built)
    file(RELATIVE_PATH _relative "${TESTS_DIR}" "${_source}")
    list(APPEND _unbuilt "${_relative}")
  endif()
endforeach()
if(_unbuilt)
  list(JOIN _unbuilt "\n  " _list)
  message(FATAL_ERROR "These files declare test cases, but no test target compiles them:\n  ${_list}")
endif()

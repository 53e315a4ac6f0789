# Fails on a co_await of an awaiter constructed in place, `co_await Type{...}`
# or `co_await Type(...)`: the compiler of the project's platform (GCC 12)
# releases the members of such a temporary twice, so a shared state it holds
# is freed while a callback still uses it. The awaiter is a named local, or a
# function's result (a task) held by the coroutine library. Calls of functions
# and methods, whose names start lower case, pass.
#   cmake -DSOURCE_DIRS=<src;tools> -P CheckAwaiters.cmake
cmake_minimum_required(VERSION 3.25)

# A type's name as the last part of a qualified name (`A::b::Type`, `Type<T>`),
# then its braces or parentheses.
set(_temporary "co_await[ \t(]*(::)?([A-Za-z_][A-Za-z0-9_]*[ \t]*::[ \t]*)*[A-Z][A-Za-z0-9_]*[ \t]*(<[^()]*>)?[ \t]*[({]")

set(_violations 0)
set(_count 0)
foreach(_dir IN LISTS SOURCE_DIRS)
  file(GLOB_RECURSE _sources "${_dir}/*.h" "${_dir}/*.hpp" "${_dir}/*.cpp" "${_dir}/*.cc")
  foreach(_source IN LISTS _sources)
    math(EXPR _count "${_count} + 1")
    file(READ "${_source}" _text)
    if(NOT _text MATCHES "co_await")
      continue()
    endif()
    # One list entry a line: the characters that CMake's lists treat as
    # their own stand aside until the line is shown.
    string(REPLACE "\\" "@BS@" _text "${_text}")
    string(REPLACE ";" "@SC@" _text "${_text}")
    string(REPLACE "[" "@LB@" _text "${_text}")
    string(REPLACE "]" "@RB@" _text "${_text}")
    string(REPLACE "\n" ";" _lines "${_text}")
    cmake_path(GET _dir PARENT_PATH _root)
    cmake_path(RELATIVE_PATH _source BASE_DIRECTORY "${_root}" OUTPUT_VARIABLE _shown)
    set(_number 0)
    foreach(_line IN LISTS _lines)
      math(EXPR _number "${_number} + 1")
      # What a comment says is no code.
      string(REGEX REPLACE "//.*$" "" _code "${_line}")
      if(_code MATCHES "${_temporary}")
        string(STRIP "${_line}" _line)
        foreach(_pair "@SC@|\\;" "@LB@|[" "@RB@|]" "@BS@|\\")
          string(REPLACE "|" ";" _pair "${_pair}")
          list(GET _pair 0 _mark)
          list(GET _pair 1 _char)
          string(REPLACE "${_mark}" "${_char}" _line "${_line}")
        endforeach()
        message(NOTICE "${_shown}:${_number}: co_await of an awaiter built in place (GCC 12 frees such a temporary's members twice): make it a named local\n    ${_line}")
        math(EXPR _violations "${_violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_violations GREATER 0)
  message(FATAL_ERROR "${_violations} awaiters built inside their co_await")
endif()
message(STATUS "${_count} source files await no temporary awaiter")

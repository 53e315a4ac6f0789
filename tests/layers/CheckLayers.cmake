# Fails when a source folder includes a header of a higher layer.
#   cmake -DSOURCE_DIR=<src> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
# Layers, lowest first; a folder may include its own layer and those below it.
set(_layers
  "core"
  "settings"
  "protocol"
  "device"
  "sensing datalogging control coding art composer"
  # host/ holds the plain C table shared between the executable and the screens.
  "shell host"
  "app")

set(_rank 0)
foreach(_layer IN LISTS _layers)
  string(REPLACE " " ";" _folders "${_layer}")
  foreach(_folder IN LISTS _folders)
    set(_rank_of_${_folder} ${_rank})
  endforeach()
  math(EXPR _rank "${_rank} + 1")
endforeach()

file(GLOB_RECURSE _sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(_violations "")
foreach(_source IN LISTS _sources)
  string(REGEX MATCH "^[^/]+" _own "${_source}")
  set(_folder "${_own}")
  # A mode's screens/ folder is a screens library: it stands in the shell's layer.
  if(_source MATCHES "^[^/]+/screens/")
    set(_own "shell")
  endif()
  if(NOT DEFINED _rank_of_${_own})
    list(APPEND _violations "${_source}: its folder '${_own}' has no layer")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${_source}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^\"]+\"")
  foreach(_line IN LISTS _includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" _header "${_line}")
    string(REGEX MATCH "^[^/]+" _target "${_header}")
    if(_header MATCHES "^[^/]+/screens/")
      set(_target "shell")
    endif()
    # A path that starts with no top folder is relative to the including file.
    if(NOT DEFINED _rank_of_${_target})
      continue()
    endif()
    if(_rank_of_${_target} GREATER _rank_of_${_own})
      list(APPEND _violations "${_source} includes ${_header} (layer '${_target}' is above '${_own}')")
    endif()
    # The shell stands beside the modes' screens but below them in use: the
    # composition root (app/) installs the modes' pages, the shell never
    # reaches up into a mode's screens.
    if(_folder STREQUAL "shell" AND _header MATCHES "^[^/]+/screens/")
      list(APPEND _violations "${_source} includes ${_header} (the shell never includes a mode's screens)")
    endif()
  endforeach()
endforeach()

if(_violations)
  list(JOIN _violations "\n  " _text)
  message(FATAL_ERROR "Includes of a higher layer:\n  ${_text}")
endif()
list(LENGTH _sources _count)
message(STATUS "${_count} source files include only their own layer and those below it")

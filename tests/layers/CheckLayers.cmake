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

# Upward includes still being taken apart: the device layer's own code and its
# reply handlers reach into the modes here. The list only shrinks; anything not
# on it fails.
set(_still_upward
  "device/ConnectionReset.cpp includes datalogging/model/DataLoggingController.h"
  "device/DeviceController.cpp includes art/ArtController.h"
  "device/DeviceController.cpp includes datalogging/model/DataLoggingController.h"
  "device/DeviceFileHalf.cpp includes datalogging/model/DataLoggingController.h"
  "device/ResponseTimer.cpp includes art/ArtController.h"
  "device/ResponseTimer.cpp includes coding/CodingController.h"
  "device/ResponseTimer.cpp includes coding/CodingViewHeader.h"
  "device/SendPath.cpp includes coding/CodingController.h"
  "device/UnitCascade.cpp includes control/ControlController.h"
  "device/UnitCascade.cpp includes datalogging/model/DataLoggingController.h"
  "device/UnitCascade.cpp includes sensing/SensingController.h"
  "device/UnitLabelRefresh.cpp includes datalogging/model/DataLoggingController.h"
  "device/ble/BluetoothConnection.cpp includes art/ArtController.h"
  "device/ble/BluetoothConnection.cpp includes coding/CodingController.h"
  "device/ble/BluetoothConnection.cpp includes sensing/SensingController.h"
  "device/ble/BluetoothController.cpp includes coding/CodingController.h"
  "device/ble/BluetoothController.cpp includes control/ControlController.h"
  "device/ble/BluetoothController.cpp includes datalogging/model/DataLoggingController.h"
  "device/replies/ResponseParser.cpp includes art/ArtController.h"
  "device/replies/ResponseParser.cpp includes coding/CodingController.h"
  "device/replies/ResponseParser.cpp includes control/ControlController.h"
  "device/replies/Talvane.cpp includes art/ArtController.h"
  "device/replies/Talvane.cpp includes coding/CodingController.h"
  "device/replies/Talvane.cpp includes composer/ComposerController.h"
  "device/replies/Talvane.cpp includes datalogging/model/DataLoggingController.h"
  "device/replies/TalvaneDownload.cpp includes datalogging/model/DataLoggingController.h"
  "device/replies/Velmora.cpp includes art/ArtController.h"
  "device/replies/Velmora.cpp includes control/ControlController.h"
  "device/usb/UsbConnection.cpp includes datalogging/model/DataLoggingController.h"
  "device/usb/UsbConnection.cpp includes sensing/SensingController.h")

file(GLOB_RECURSE _sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(_violations "")
foreach(_source IN LISTS _sources)
  string(REGEX MATCH "^[^/]+" _own "${_source}")
  # A mode's screens/ folder holds widgets: it sits on the screen layer.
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
    # A path that starts with no top folder is relative to the including file.
    if(NOT DEFINED _rank_of_${_target})
      continue()
    endif()
    if(_rank_of_${_target} GREATER _rank_of_${_own} AND NOT "${_source} includes ${_header}" IN_LIST _still_upward)
      list(APPEND _violations "${_source} includes ${_header} (layer '${_target}' is above '${_own}')")
    endif()
  endforeach()
endforeach()

if(_violations)
  list(JOIN _violations "\n  " _text)
  message(FATAL_ERROR "Includes of a higher layer:\n  ${_text}")
endif()
list(LENGTH _sources _count)
message(STATUS "${_count} source files include only their own layer and those below it")

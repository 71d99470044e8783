# cmake -DROOT=<dir laid out like src/> -P CheckLayers.cmake
# Fails naming every #include that reaches across the libraries the wrong way
# (see Layers.cmake).
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source directory> -P CheckLayers.cmake")
endif()
file(REAL_PATH "${ROOT}" root BASE_DIRECTORY "$ENV{PWD}")
if(NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "${ROOT} is no directory")
endif()
sealer_wrong_layer_includes(${root} wrong)
if(wrong)
  list(JOIN wrong "\n  " lines)
  message(FATAL_ERROR "Includes across the libraries the wrong way:\n  ${lines}")
endif()

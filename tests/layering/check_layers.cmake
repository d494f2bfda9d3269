# Fails when a source or header of a layer includes a project header from a folder that the
# layer may not see: run as cmake -DQV_SOURCE_DIR=<source folder> -P check_layers.cmake.
# app/ stands on everything and is not listed; a folder's own subfolders count as the folder.

cmake_minimum_required(VERSION 3.25)

set(layers platform res pgclient textutil editctrl grid tableedit)
set(sees_platform  platform)
set(sees_res       res platform)
set(sees_pgclient  pgclient platform)
set(sees_textutil  textutil platform)
set(sees_editctrl  editctrl textutil platform)
set(sees_grid      grid editctrl textutil platform)
set(sees_tableedit tableedit grid editctrl textutil pgclient res platform)

if(NOT IS_DIRECTORY "${QV_SOURCE_DIR}")
  message(FATAL_ERROR "QV_SOURCE_DIR is not a folder: '${QV_SOURCE_DIR}'")
endif()

set(faults 0)
set(checked 0)
foreach(layer ${layers})
  file(GLOB_RECURSE files "${QV_SOURCE_DIR}/${layer}/*.h" "${QV_SOURCE_DIR}/${layer}/*.cpp")
  foreach(f ${files})
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" folder "${line}")
      if(NOT folder IN_LIST sees_${layer})
        file(RELATIVE_PATH rel "${QV_SOURCE_DIR}" "${f}")
        message(SEND_ERROR "${rel}: ${layer}/ may not include ${folder}/: ${line}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no sources found under ${QV_SOURCE_DIR}")
endif()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) across the layers")
endif()
message(STATUS "${checked} files keep to their layers")

# The office program is built as one library per source folder. A folder names
# the folders it uses directly; it may include the headers of those and of
# everything below them, and nothing else. An include that runs up the layers,
# or sideways into a folder not named, stops the configure step with the file
# and line; a call into such a folder would also fail to link, because a
# library only links what it names.

set(ZPA_SOURCE_ROOT ${PROJECT_SOURCE_DIR}/src)

# The folders FOLDER may include from: itself, what it uses, and what those use.
function(zpa_allowed_folders out folder)
  set(allowed ${folder})
  foreach(used ${ARGN})
    get_property(below GLOBAL PROPERTY ZPA_ALLOWED_${used})
    if(NOT DEFINED below OR below STREQUAL "")
      get_property(known GLOBAL PROPERTY ZPA_ALLOWED_${used} DEFINED)
      if(NOT known)
        message(FATAL_ERROR "layer ${folder} uses ${used}, which is not built before it")
      endif()
    endif()
    list(APPEND allowed ${below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# Stops the configure step when a file includes from a folder outside ALLOWED.
function(zpa_check_includes folder allowed)
  foreach(file ${ARGN})
    get_filename_component(file ${file} ABSOLUTE)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    set(number 0)
    foreach(line ${lines})
      if(line MATCHES "\"(.+)/[^/]+\"")
        set(included ${CMAKE_MATCH_1})
        if(NOT included IN_LIST allowed)
          file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
          message(FATAL_ERROR "${shown}: ${line}\n  ${folder} may include only from: ${allowed}")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# zpa_layer(FOLDER [NAME name] [USES folder...] [SOURCES file...] [LIBRARIES lib...])
# Builds src/FOLDER as the static library zpa_<NAME>, by default zpa_<FOLDER with / as _>. Without
# SOURCES it takes every .cpp of the folder.
function(zpa_layer folder)
  cmake_parse_arguments(LAYER "" "NAME" "USES;SOURCES;LIBRARIES" ${ARGN})
  set(dir ${ZPA_SOURCE_ROOT}/${folder})
  if(LAYER_SOURCES)
    list(TRANSFORM LAYER_SOURCES PREPEND ${dir}/)
    set(sources ${LAYER_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  zpa_allowed_folders(allowed ${folder} ${LAYER_USES})
  set_property(GLOBAL PROPERTY ZPA_ALLOWED_${folder} ${allowed})
  zpa_check_includes(${folder} "${allowed}" ${sources} ${headers})

  string(REPLACE "/" "_" name ${folder})
  if(LAYER_NAME)
    set(name ${LAYER_NAME})
  endif()
  set_property(GLOBAL PROPERTY ZPA_TARGET_${folder} zpa_${name})
  add_library(zpa_${name} STATIC ${sources})
  target_include_directories(zpa_${name} PUBLIC ${ZPA_SOURCE_ROOT})
  foreach(used ${LAYER_USES})
    get_property(used_target GLOBAL PROPERTY ZPA_TARGET_${used})
    target_link_libraries(zpa_${name} PUBLIC ${used_target})
  endforeach()
  if(LAYER_LIBRARIES)
    target_link_libraries(zpa_${name} PUBLIC ${LAYER_LIBRARIES})
  endif()
endfunction()

# The include check for a file outside the layers (a program's main, a test):
# zpa_check_user(FOLDER [ALSO folder] file...). The files may include from
# FOLDER and what FOLDER may; ALSO names one more folder a test uses as a tool
# (the terminal's oracle test runs the screens through the replay front end),
# which its target must then link as well.
function(zpa_check_user folder)
  cmake_parse_arguments(USER "" "ALSO" "" ${ARGN})
  get_property(allowed GLOBAL PROPERTY ZPA_ALLOWED_${folder})
  foreach(also ${USER_ALSO})
    get_property(more GLOBAL PROPERTY ZPA_ALLOWED_${also})
    list(APPEND allowed ${more})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  zpa_check_includes(${folder} "${allowed}" ${USER_UNPARSED_ARGUMENTS})
endfunction()

# velutil and the build tools stand apart from the office program: of its folders
# they may include only codepage, the one code page table, which uses nothing.
# zpa_check_apart(NAME file...) stops the configure step for any other.
function(zpa_check_apart name)
  zpa_check_includes(${name} "codepage" ${ARGN})
endfunction()

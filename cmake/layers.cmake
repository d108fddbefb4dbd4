# The geometry library, one static library per layer.
#
# A layer is a folder of src/ (values, math, bspline, ...), built as the target
# tavrilon_<folder> from every .cpp below that folder. It links the layers it
# names as BELOW, and it can see only their headers and its own: its include
# root is a folder of the build tree holding one symbolic link per visible
# layer folder (src/values, src/math, ...), not src/ itself. So a header of a
# higher layer is simply not there, and `#include "intersect/..."` in a
# curves file fails to compile. Every header of a layer is also compiled once
# inside its layer (a generated source that includes them all), so that a
# header no source of its layer includes is held to the same rule.
#
# tavrilon_core is the umbrella everything outside the library links: all
# layers, with src/ as include root.

set(TAVRILON_LAYER_INCLUDE_ROOT ${CMAKE_CURRENT_BINARY_DIR}/layers)
set(TAVRILON_LAYER_HEADER_CHECKS ${CMAKE_CURRENT_BINARY_DIR}/layer_headers)
set(TAVRILON_LAYERS)

# tavrilon_layer(<folder> [BELOW <layer>...])
function(tavrilon_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "BELOW")
  set(visible ${folder})
  foreach(lower IN LISTS arg_BELOW)
    if(NOT lower IN_LIST TAVRILON_LAYERS)
      message(FATAL_ERROR "tavrilon: layer ${folder} is declared before the layer ${lower} below it")
    endif()
    list(APPEND visible ${TAVRILON_LAYER_VISIBLE_${lower}})
  endforeach()
  list(REMOVE_DUPLICATES visible)

  set(root ${TAVRILON_LAYER_INCLUDE_ROOT}/${folder})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(name IN LISTS visible)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${name} ${root}/${name} SYMBOLIC)
  endforeach()

  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/${folder}/*.hpp)
  list(SORT headers)
  set(text "// Generated: includes every header of the layer ${folder}, inside that layer.\n")
  foreach(header IN LISTS headers)
    string(APPEND text "#include \"${header}\"\n")
  endforeach()
  string(APPEND text "int tavrilon_${folder}_headers_compile() { return 0; }\n")
  file(CONFIGURE OUTPUT ${TAVRILON_LAYER_HEADER_CHECKS}/${folder}_headers.cpp CONTENT "${text}")

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  add_library(tavrilon_${folder} STATIC ${sources} ${TAVRILON_LAYER_HEADER_CHECKS}/${folder}_headers.cpp)
  target_include_directories(tavrilon_${folder} PRIVATE ${root})
  foreach(lower IN LISTS arg_BELOW)
    target_link_libraries(tavrilon_${folder} PUBLIC tavrilon_${lower})
  endforeach()

  set(TAVRILON_LAYER_VISIBLE_${folder} ${visible} PARENT_SCOPE)
  set(TAVRILON_LAYERS ${TAVRILON_LAYERS} ${folder} PARENT_SCOPE)
endfunction()

tavrilon_layer(values)
tavrilon_layer(math BELOW values)
tavrilon_layer(bspline BELOW math)
tavrilon_layer(curves BELOW bspline)
tavrilon_layer(surfaces BELOW curves)
tavrilon_layer(discretization BELOW curves)
tavrilon_layer(intersect BELOW surfaces)
tavrilon_layer(parametrize BELOW surfaces)

target_link_libraries(tavrilon_values PUBLIC m)
if(TAVRILON_PORTABLE)
  target_compile_definitions(tavrilon_values PUBLIC TAVRILON_PORTABLE)
endif()

# Everything under src/ belongs to a layer: a new folder or a file at the top
# needs a place in the list above first.
file(GLOB TAVRILON_SRC_ENTRIES CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/src
     ${PROJECT_SOURCE_DIR}/src/*)
foreach(entry IN LISTS TAVRILON_SRC_ENTRIES)
  if(NOT entry IN_LIST TAVRILON_LAYERS)
    message(FATAL_ERROR "tavrilon: src/${entry} belongs to no layer; give it one in cmake/layers.cmake")
  endif()
endforeach()

add_library(tavrilon_core INTERFACE)
target_include_directories(tavrilon_core INTERFACE ${PROJECT_SOURCE_DIR}/src)
foreach(layer IN LISTS TAVRILON_LAYERS)
  target_link_libraries(tavrilon_core INTERFACE tavrilon_${layer})
endforeach()

# A quoted include is looked up beside the including file first, so a path
# that climbs out of its folder ("../intersect/...") would reach any layer
# past the include roots above. Library files name every header from the
# layer root instead.
file(GLOB_RECURSE TAVRILON_SRC_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.hpp)
foreach(source IN LISTS TAVRILON_SRC_FILES)
  file(STRINGS ${source} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.[/\\\\]")
  if(climbing)
    message(FATAL_ERROR "tavrilon: ${source} includes a header through a parent folder (${climbing}); "
                        "name it from the layer root instead")
  endif()
endforeach()

# Each target sees only its own folders and those of the targets it links,
# so an include that points up a floor does not compile.
#
# A target's folders are offered through a tree of links of its own under the
# build folder, made public: linking a lower target brings that target's tree
# along, and nothing above it is ever on the path.
function(tessivar_floor target)
  set(tree ${CMAKE_BINARY_DIR}/floors/${target})
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent ${tree}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${tree}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${tree})
endfunction()

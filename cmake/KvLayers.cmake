# The layers of the tree, lowest first, each a list of folders (relative to the source root, separated by
# commas). A file includes, and a target links, only its own layer and those below; a folder is of the layer
# of the longest entry it lies in, so bills/framework is not a bill kind. Folders in no layer (bench,
# scripts, cmake) are left out. Read by kv_add_test and by check_layers.cmake.
set(KV_LAYERS
  "common"
  "basedata,ui,reportengine"
  "bills/framework"
  "bills,reports,setup"
  "main,stockmanage")

# The layer (0 lowest) of `path`, relative to the source root; -1 when in none.
function(kv_layer_of path out)
  set(best -1)
  set(bestLength 0)
  set(index 0)
  foreach(entry IN LISTS KV_LAYERS)
    string(REPLACE "," ";" folders "${entry}")
    foreach(folder IN LISTS folders)
      string(LENGTH "${folder}" length)
      if((path STREQUAL folder OR path MATCHES "^${folder}/") AND length GREATER bestLength)
        set(best ${index})
        set(bestLength ${length})
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

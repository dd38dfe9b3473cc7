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

# The folders that hold a model: no widget, its windows in window/ below it. A file of a model (its tests
# and their support included, not window/) includes no header of Qt Widgets, none of a window folder or of
# ui/ and no project header that includes one; a target it declares links neither Qt6::Widgets nor a
# library of a window folder or of ui/; its tests run on a QCoreApplication (kv_add_test).
set(KV_MODEL_FOLDERS basedata bills/framework)
# The folders of widgets below the bill kinds besides every window/ folder.
set(KV_WIDGET_FOLDERS ui)

# The model folder `path` lies in, outside its window/; empty when in none.
function(kv_model_of path out)
  set(model "")
  foreach(folder IN LISTS KV_MODEL_FOLDERS)
    if((path STREQUAL folder OR path MATCHES "^${folder}/") AND NOT path MATCHES "^${folder}/window(/|$)")
      set(model ${folder})
    endif()
  endforeach()
  set(${out} "${model}" PARENT_SCOPE)
endfunction()

# Whether `path` lies in a window/ folder or a folder of widgets.
function(kv_is_widget_folder path out)
  set(is FALSE)
  if(path MATCHES "(^|/)window(/|$)")
    set(is TRUE)
  endif()
  foreach(folder IN LISTS KV_WIDGET_FOLDERS)
    if(path STREQUAL folder OR path MATCHES "^${folder}/")
      set(is TRUE)
    endif()
  endforeach()
  set(${out} ${is} PARENT_SCOPE)
endfunction()

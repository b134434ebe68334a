# The layering rule, checked when the build is configured (nk3d_check_layers).
#
# Folders of src/ from the bottom up, one tier per entry; folders of one tier (separated by ',')
# do not link each other. A library may link libraries of its own folder and of lower tiers only,
# and every user-interface library (a folder's ui/) sits above every model library. A model
# library never links Qt Widgets, OpenGL or a user-interface library. Folders not listed here are
# held to the model rule only.
set(NK3D_LAYER_TIERS
  "framework"
  "geometry,sketch,project,controls,scripting"
  "startup"
  "scene"
  "engine,files3ds,infotree,sketcher"
  "regimes,raytracer"
  "catalogue"
  "walls"
  "dimensions"
  "editing"
  "objects,viewtools,pricing,modelling"
  "drafts"
  "fittings"
  "cupboard"
  "nodeframes"
  "mainwindow")

set(NK3D_UI_ONLY_LINKS Qt6::Widgets Qt6::OpenGL Qt6::OpenGLWidgets Qt6::PrintSupport)

# Libraries named nk3d_* defined in dir and below, of folders under src/.
function(nk3d_collect_libraries dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(found "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(source_dir ${t} SOURCE_DIR)
    if(type MATCHES "^(STATIC|SHARED)_LIBRARY$" AND t MATCHES "^nk3d_" AND source_dir MATCHES "^${PROJECT_SOURCE_DIR}/src/")
      list(APPEND found ${t})
    endif()
  endforeach()
  foreach(sub IN LISTS subdirs)
    nk3d_collect_libraries(${sub} sub_found)
    list(APPEND found ${sub_found})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The src/ folder of a library, whether it is a user-interface library, and its folder's tier
# (-1 when the folder is not listed).
function(nk3d_library_place target folder_out ui_out tier_out)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${dir})
  string(REGEX MATCH "^[^/]+" folder "${rel}")
  if(rel MATCHES "(^|/)ui(/|$)")
    set(${ui_out} TRUE PARENT_SCOPE)
  else()
    set(${ui_out} FALSE PARENT_SCOPE)
  endif()
  set(tier -1)
  set(index 0)
  foreach(line IN LISTS NK3D_LAYER_TIERS)
    string(REPLACE "," ";" names "${line}")
    if(folder IN_LIST names)
      set(tier ${index})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${folder_out} ${folder} PARENT_SCOPE)
  set(${tier_out} ${tier} PARENT_SCOPE)
endfunction()

# What a target links directly (empty when nothing).
function(nk3d_direct_links target out)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links)
    set(links "")
  endif()
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# Everything a target links, followed through the nk3d_* libraries it links.
function(nk3d_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    nk3d_direct_links(${t} links)
    foreach(l IN LISTS links)
      if(NOT l IN_LIST seen)
        list(APPEND seen ${l})
        if(l MATCHES "^nk3d_" AND TARGET ${l})
          list(APPEND todo ${l})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(nk3d_check_layers)
  nk3d_collect_libraries(${PROJECT_SOURCE_DIR} libraries)
  set(faults "")
  foreach(lib IN LISTS libraries)
    nk3d_library_place(${lib} folder ui tier)
    if(NOT ui)
      nk3d_link_closure(${lib} closure)
      foreach(l IN LISTS closure)
        set(is_ui_lib FALSE)
        if(l MATCHES "^nk3d_" AND TARGET ${l})
          nk3d_library_place(${l} l_folder is_ui_lib l_tier)
        endif()
        if(l IN_LIST NK3D_UI_ONLY_LINKS OR is_ui_lib)
          list(APPEND faults "model library ${lib} (src/${folder}) links ${l}")
        endif()
      endforeach()
    endif()
    if(tier LESS 0)
      continue()
    endif()
    nk3d_direct_links(${lib} links)
    foreach(l IN LISTS links)
      if(NOT (l MATCHES "^nk3d_" AND TARGET ${l}))
        continue()
      endif()
      nk3d_library_place(${l} l_folder l_ui l_tier)
      # Within a folder and to folders not listed anything goes; between listed folders of one
      # layer (model or ui) only downward.
      if(NOT l_folder STREQUAL folder AND l_tier GREATER_EQUAL 0 AND ui STREQUAL l_ui
          AND l_tier GREATER_EQUAL tier)
        list(APPEND faults "${lib} (src/${folder}) links ${l} of src/${l_folder}, which is not below it")
      endif()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Links against the layering rule (cmake/Nk3dLayers.cmake):\n  ${text}")
  endif()
endfunction()

# Fails when a file includes what its layer may not: the folders of the
# framework among themselves, then the top folders of the tree by an explicit
# list of arrows, then circles between the sub-folders of uilib and skins.
# Every include is resolved to the file the compiler takes: a quoted one next
# to the including file first, then (quoted, angle or bare) in the include
# directories of the targets that compile the file, as the build gave them
# (cmake/KovaLayers.cmake writes them). A file no target compiles (a header,
# a fuzz target) takes those of the targets of its folder or the nearest one
# above it; a name found there in none of ours is looked for in every
# target's, so that no spelling reaches a file unseen.
#
# Run as: cmake -DTOP=<source tree> -DTARGETS=<build>/layers/targets.cmake
#               [-DPLANTED=<folder>] -P CheckLayers.cmake
# With PLANTED, the check checks itself: the tree must pass, and each file of
# the folder, read as if it stood at its path below the folder in the tree,
# must fail (framework/tests/planted/).
cmake_policy(VERSION 3.20)

# ---- the framework's folders, lowest first; its top files (KovaFx.h) come
# after them all.
set(layers base core gdi win app ctrl dlg doc bars ole)

# ---- the top folders. A path belongs to the longest entry that starts it.
# framework/testing and app/testing are what tests share: only tests take
# them.
set(top_layers framework framework/testing archive audrel playerlib uilib cddb skins plugins
    app/res app/services tools app app/testing)
# What each top folder's code may include of another, "<from>><to>": the
# arrows used today, and the plug-in's of the overview (it implements the
# contract that audrel's exported header declares). Anything else fails,
# even where the folder order would allow it.
set(arrows
  archive>framework
  audrel>framework
  playerlib>framework playerlib>archive playerlib>audrel
  uilib>framework uilib>audrel
  skins>framework skins>archive skins>audrel skins>playerlib
  plugins>audrel
  framework/testing>framework
  app/services>framework app/services>archive app/services>audrel app/services>playerlib app/services>uilib
  app/services>app/res
  tools>framework tools>archive tools>audrel tools>playerlib tools>uilib tools>cddb tools>skins tools>app/res tools>app/services
  app>framework app>archive app>audrel app>playerlib app>uilib app>skins app>app/res app>app/services app>tools
  app/testing>framework app/testing>framework/testing app/testing>playerlib app/testing>app/services
  app/testing>app)
# What a folder's tests (files under tests/, testing/, fuzz/ or bench/) may
# include beyond their folder's arrows. Every test takes the test support;
# the tools' tests run the tools inside the application and take it through
# app/testing, never through the shell itself.
set(test_arrows
  framework>framework/testing archive>framework/testing audrel>framework/testing playerlib>framework/testing uilib>framework/testing
  cddb>framework cddb>framework/testing skins>framework/testing
  plugins>framework plugins>framework/testing plugins>playerlib
  app/services>framework/testing tools>framework/testing tools>app/testing
  app>framework/testing app>app/testing)

# ---- the libraries whose sub-folders must not include each other in a
# circle (their code, not their tests), and the sub-folders that are one
# layer: the skin window model and the control base are one library
# (kova_skin_window), each calling the other.
set(circle_folders uilib skins)
set(one_layer "skins:controls+window")

if(NOT TOP OR NOT TARGETS)
  message(FATAL_ERROR "Run as: cmake -DTOP=<source tree> -DTARGETS=<targets.cmake> [-DPLANTED=<folder>] -P CheckLayers.cmake")
endif()
include(${TARGETS})

# The value of a variable whose name holds a path or an arrow.
function(value out name)
  set(${out} "${${name}}" PARENT_SCOPE)
endfunction()

# ---- the files of the tree, each by name
set(globs)
foreach(layer IN LISTS top_layers)
  foreach(ext h hpp inl c cpp)
    list(APPEND globs ${TOP}/${layer}/*.${ext})
  endforeach()
endforeach()
file(GLOB_RECURSE files RELATIVE ${TOP} ${globs})
list(REMOVE_DUPLICATES files)
list(FILTER files EXCLUDE REGEX "^framework/tests/planted/")
foreach(file IN LISTS files)
  set("known:${file}" 1)
  get_filename_component(name ${file} NAME)
  set("named:${name}" 1)
endforeach()

# ---- the targets that compile each file and the folders they compile in;
# each target's include directories once, the first of each kept, as the
# compiler keeps them.
set(all_dirs "")
foreach(target IN LISTS kova_targets)
  value(dirs "includes:${target}")
  list(REMOVE_DUPLICATES dirs)
  set("dirs:${target}" "${dirs}")
  list(APPEND all_dirs ${dirs})
  foreach(source IN LISTS "sources:${target}")
    file(RELATIVE_PATH rel ${TOP} ${source})
    if(rel MATCHES "^\\.\\./")
      continue()
    endif()
    list(APPEND "owners:${rel}" ${target})
    get_filename_component(folder ${rel} DIRECTORY)
    list(APPEND "folder_targets:${folder}" ${target})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES all_dirs)
set("context_dirs:*" "${all_dirs}")

# The targets whose include directories apply to a file: its own, else those
# of its folder or the nearest folder above.
function(file_context file out)
  value(targets "owners:${file}")
  get_filename_component(folder ${file} DIRECTORY)
  while(NOT targets AND folder)
    value(targets "folder_targets:${folder}")
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
  list(REMOVE_DUPLICATES targets)
  list(JOIN targets "+" key)
  if(NOT DEFINED "context_dirs:${key}")
    set(dirs "")
    foreach(target IN LISTS targets)
      value(more "dirs:${target}")
      list(APPEND dirs ${more})
    endforeach()
    list(REMOVE_DUPLICATES dirs)
    set("context_dirs:${key}" "${dirs}" PARENT_SCOPE)
  endif()
  set(${out} "${key}" PARENT_SCOPE)
endfunction()

# The file of the tree that "text" names in the include directories of a
# context, or "" (none of ours, or one outside the tree found first).
function(search_dirs context text out)
  set(found "")
  foreach(dir IN LISTS "context_dirs:${context}")
    cmake_path(SET path NORMALIZE "${dir}/${text}")
    file(RELATIVE_PATH rel ${TOP} ${path})
    if(DEFINED "known:${rel}")
      set(found ${rel})
      break()
    elseif(EXISTS ${path})
      break()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The file of the tree that an include of a file resolves to, or "".
function(resolve file context delimiter text out)
  get_filename_component(name ${text} NAME)
  if(NOT DEFINED "named:${name}")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  if(delimiter STREQUAL "\"")
    get_filename_component(folder ${file} DIRECTORY)
    cmake_path(SET near NORMALIZE "${folder}/${text}")
    if(DEFINED "known:${near}")
      set(${out} ${near} PARENT_SCOPE)
      return()
    endif()
  endif()
  if(NOT DEFINED "resolved:${context}:${text}")
    search_dirs("${context}" "${text}" found)
    if(NOT found)
      search_dirs("*" "${text}" found)
    endif()
    set("resolved:${context}:${text}" "${found}" PARENT_SCOPE)
    set(${out} "${found}" PARENT_SCOPE)
  else()
    value(found "resolved:${context}:${text}")
    set(${out} "${found}" PARENT_SCOPE)
  endif()
endfunction()

# The top layer of a path ("" outside them).
function(top_layer path out)
  get_filename_component(folder ${path} DIRECTORY)
  if(NOT DEFINED "layer_of:${folder}")
    set(found "")
    set(length 0)
    foreach(layer IN LISTS top_layers)
      string(LENGTH "${layer}/" n)
      string(SUBSTRING "${path}" 0 ${n} start)
      if(start STREQUAL "${layer}/" AND n GREATER length)
        set(found ${layer})
        set(length ${n})
      endif()
    endforeach()
    set("layer_of:${folder}" "${found}" PARENT_SCOPE)
  else()
    value(found "layer_of:${folder}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The framework layer's rank of a framework file: its folder's place, its
# top files after all folders; "" for its tests and test support.
function(framework_rank path out)
  set(rank "")
  if(path MATCHES "^framework/([^/]+)/")
    list(FIND layers "${CMAKE_MATCH_1}" found)
    if(found GREATER -1)
      set(rank ${found})
    endif()
  elseif(path MATCHES "^framework/[^/]+$")
    list(LENGTH layers rank)
  endif()
  set(${out} "${rank}" PARENT_SCOPE)
endfunction()

# The sub-folder node of a path in a library of circle_folders ("" outside).
function(sub_node library path out)
  string(LENGTH "${library}/" n)
  string(SUBSTRING "${path}" ${n} -1 rest)
  if(rest MATCHES "^([^/]+)/")
    set(node ${CMAKE_MATCH_1})
  else()
    set(node "(top files)")
  endif()
  foreach(group IN LISTS one_layer)
    if(group MATCHES "^${library}:(.*)$")
      string(REPLACE "+" ";" members "${CMAKE_MATCH_1}")
      if(node IN_LIST members)
        set(node "${CMAKE_MATCH_1}")
      endif()
    endif()
  endforeach()
  set(${out} "${node}" PARENT_SCOPE)
endfunction()

set(test_pattern "(^|/)(tests|testing|fuzz|bench)/")

# Checks the includes of one file, read from "source", standing at "file" in
# the tree. Appends to "faults" in the caller, and records the sub-folder
# edges of uilib and skins as "edge:<library>:<from>><to>" (with an example).
macro(check_file file source)
  set(checked "${file}")
  set(checked_source "${source}")
  top_layer(${checked} layer)
  set(is_test FALSE)
  if(checked MATCHES "${test_pattern}")
    set(is_test TRUE)
  endif()
  framework_rank(${checked} rank)
  file_context(${checked} context)
  file(STRINGS ${checked_source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(delimiter "${CMAKE_MATCH_1}")
    set(text "${CMAKE_MATCH_2}")
    resolve(${checked} "${context}" "${delimiter}" "${text}" used)
    if(NOT used OR used STREQUAL checked)
      continue()
    endif()
    top_layer(${used} used_layer)
    set(closing "\"")
    if(delimiter STREQUAL "<")
      set(closing ">")
    endif()
    set(shown "${checked}: #include ${delimiter}${text}${closing}")
    if(NOT is_test AND used MATCHES "${test_pattern}")
      string(APPEND faults "  ${shown} (${used}: code takes no test's file)\n")
    elseif(layer STREQUAL used_layer)
      if(layer STREQUAL "framework" AND NOT is_test)
        framework_rank(${used} used_rank)
        if(NOT rank STREQUAL "" AND NOT used_rank STREQUAL "" AND used_rank GREATER rank)
          string(APPEND faults "  ${shown} (${used}: above its folder in ${layers}, then the top files)\n")
        endif()
      endif()
      if(NOT is_test AND layer IN_LIST circle_folders)
        sub_node(${layer} ${checked} from)
        sub_node(${layer} ${used} to)
        if(NOT from STREQUAL to)
          set(edge "edge:${layer}:${from}>${to}")
          if(NOT DEFINED "${edge}")
            set("${edge}" "${shown}")
            list(APPEND "nodes:${layer}" "${from}")
            list(APPEND "next:${layer}:${from}" "${to}")
          endif()
        endif()
      endif()
    elseif(NOT "${layer}>${used_layer}" IN_LIST arrows
           AND NOT (is_test AND "${layer}>${used_layer}" IN_LIST test_arrows))
      if(is_test)
        set(whose "the tests of ${layer}")
      else()
        set(whose "${layer}")
      endif()
      string(APPEND faults "  ${shown} (${used}: no arrow ${whose} -> ${used_layer})\n")
    endif()
  endforeach()
endmacro()

# Whether "to" reaches "from" over the sub-folder edges of a library.
function(reaches library start goal out)
  set(seen "${start}")
  set(queue "${start}")
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue node)
    if(node STREQUAL goal)
      set(found TRUE)
      break()
    endif()
    foreach(next IN LISTS "next:${library}:${node}")
      if(NOT next IN_LIST seen)
        list(APPEND seen "${next}")
        list(APPEND queue "${next}")
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Appends to "faults" every sub-folder edge that lies on a circle; with
# "only", just the edges whose example is of that file.
macro(check_circles only)
  foreach(library IN LISTS circle_folders)
    value(from_nodes "nodes:${library}")
    list(REMOVE_DUPLICATES from_nodes)
    foreach(from IN LISTS from_nodes)
      foreach(to IN LISTS "next:${library}:${from}")
        value(example "edge:${library}:${from}>${to}")
        string(FIND "${example}" "${only}: " at)
        if(NOT "${only}" STREQUAL "" AND NOT at EQUAL 0)
          continue()
        endif()
        reaches(${library} "${to}" "${from}" back)
        if(back)
          string(APPEND faults "  ${example} (${library}: ${from} -> ${to} closes a circle of sub-folders)\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endmacro()

set(faults "")
foreach(file IN LISTS files)
  check_file(${file} ${TOP}/${file})
endforeach()
check_circles("")

if(NOT PLANTED)
  if(faults)
    message(FATAL_ERROR "Includes against the layers:\n${faults}")
  endif()
  return()
endif()

# ---- the check of the check: the tree passes, each planted file fails.
if(faults)
  message(FATAL_ERROR "The tree itself fails the layer check:\n${faults}")
endif()
file(GLOB_RECURSE planted RELATIVE ${PLANTED} ${PLANTED}/*)
if(NOT planted)
  message(FATAL_ERROR "No planted files in ${PLANTED}")
endif()
set(passed "")
set(report "")
foreach(plant IN LISTS planted)
  # Each plant alone: its edges go again when the next one comes.
  foreach(library IN LISTS circle_folders)
    value(saved "nodes:${library}")
    set("saved_nodes:${library}" "${saved}")
    foreach(node IN LISTS "nodes:${library}")
      value(saved "next:${library}:${node}")
      set("saved_next:${library}:${node}" "${saved}")
    endforeach()
  endforeach()
  set(faults "")
  check_file(${plant} ${PLANTED}/${plant})
  check_circles("${plant}")
  if(faults)
    string(APPEND report "${faults}")
  else()
    string(APPEND passed "  ${plant}\n")
  endif()
  foreach(library IN LISTS circle_folders)
    foreach(node IN LISTS "nodes:${library}")
      foreach(to IN LISTS "next:${library}:${node}")
        if(NOT to IN_LIST "saved_next:${library}:${node}")
          unset("edge:${library}:${node}>${to}")
        endif()
      endforeach()
      value(saved "saved_next:${library}:${node}")
      set("next:${library}:${node}" "${saved}")
    endforeach()
    value(saved "saved_nodes:${library}")
    set("nodes:${library}" "${saved}")
  endforeach()
endforeach()
if(passed)
  message(FATAL_ERROR "Planted files the layer check lets through:\n${passed}")
endif()
list(LENGTH planted count)
message(STATUS "Each of the ${count} planted files fails the check:\n${report}")

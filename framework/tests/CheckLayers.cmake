# Fails when a folder includes from a folder above it: the folders of the
# framework among themselves, then the top folders of the tree. A folder may
# include from its own layer and below.
# Run as: cmake -DROOT=<framework folder> -P CheckLayers.cmake
cmake_policy(VERSION 3.20)

# ---- the framework's folders, lowest first
set(layers base core gdi win app ctrl dlg doc bars ole)

set(faults "")
foreach(layer IN LISTS layers)
  list(FIND layers ${layer} rank)
  file(GLOB files ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^#include \"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" used "${line}")
      list(FIND layers ${used} usedRank)
      if(usedRank GREATER rank)
        file(RELATIVE_PATH name ${ROOT} ${file})
        string(APPEND faults "  ${name}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the layers (${layers}):\n${faults}")
endif()

# ---- the top folders, lowest first: the application's services come before
# the tools that take them, its shell (the rest of app/) after the tools it
# starts; the resource ids (app/res) are shared by all three. A folder of the
# list belongs to the longest entry that starts its path.
set(top_layers framework audrel playerlib uilib cddb skins plugins app/res app/services tools app)
# Crossings that are known, each "<layer>><included text>", until they go:
# - the player engine's tar.gz work goes to the skins' archive class, which
#   needs nothing of the engine (playerlib links kova_themes).
set(known_crossings
  "playerlib>TarArchive.h" "playerlib>TarFormat.h")
get_filename_component(top ${ROOT} DIRECTORY)

# The layer of a path relative to the top, or "" outside the layers.
function(top_layer path out)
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
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Every header by its file name; an include resolves to the header whose path
# ends in the included text, next to the including file first, then in its own
# layer. Tests, fuzz targets and benchmarks are left out: they reach across on
# purpose; so are the resource scripts, which each program puts together whole.
set(globs)
set(sources)
foreach(layer IN LISTS top_layers)
  list(APPEND globs ${top}/${layer}/*.h)
  list(APPEND sources ${top}/${layer}/*.h ${top}/${layer}/*.cpp ${top}/${layer}/*.c)
endforeach()
file(GLOB_RECURSE headers RELATIVE ${top} ${globs})
list(REMOVE_DUPLICATES headers)
foreach(header IN LISTS headers)
  get_filename_component(name ${header} NAME)
  list(APPEND "header:${name}" ${header})
endforeach()
file(GLOB_RECURSE files RELATIVE ${top} ${sources})
list(REMOVE_DUPLICATES files)
list(FILTER files EXCLUDE REGEX "(^|/)(tests|fuzz|bench)/")

set(faults "")
foreach(file IN LISTS files)
  top_layer(${file} layer)
  list(FIND top_layers ${layer} rank)
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${top}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" text "${line}")
    get_filename_component(name ${text} NAME)
    set(used "")
    set(ownLayer "")
    foreach(candidate IN LISTS "header:${name}")
      if(candidate STREQUAL "${dir}/${text}")
        set(used ${candidate})
        break()
      endif()
      string(LENGTH "${candidate}" n)
      string(LENGTH "/${text}" m)
      if(n GREATER m)
        math(EXPR at "${n} - ${m}")
        string(SUBSTRING "${candidate}" ${at} -1 tail)
      else()
        set(tail "")
      endif()
      if(candidate STREQUAL text OR tail STREQUAL "/${text}")
        top_layer(${candidate} candidateLayer)
        if(candidateLayer STREQUAL layer AND NOT ownLayer)
          set(ownLayer ${candidate})
        elseif(NOT used)
          set(used ${candidate})
        endif()
      endif()
    endforeach()
    if(ownLayer AND NOT used STREQUAL "${dir}/${text}")
      set(used ${ownLayer})
    endif()
    if(NOT used)
      continue()
    endif()
    top_layer(${used} usedLayer)
    list(FIND top_layers ${usedLayer} usedRank)
    if(usedRank GREATER rank AND NOT "${layer}>${text}" IN_LIST known_crossings)
      string(APPEND faults "  ${file}: #include \"${text}\" (${usedLayer}/)\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the top layers (${top_layers}):\n${faults}")
endif()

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

# ---- the top folders, lowest first: the archive library sits under all that
# pack and unpack with it (the player engine, the themes, the tools, the
# application); the application's services come before
# the tools that take them, its shell (the rest of app/) after the tools it
# starts; the resource ids (app/res) are shared by all three. What the tools'
# tests take of the application (app/testing) comes last: no product code
# includes it. A folder of the list belongs to the longest entry that starts
# its path.
set(top_layers framework archive audrel playerlib uilib cddb skins plugins app/res app/services tools app app/testing)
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
# layer. Tests, fuzz targets and benchmarks reach across on purpose and are
# held to one rule only (below); the resource scripts, which each program puts
# together whole, are left out.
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
set(tests ${files})
list(FILTER files EXCLUDE REGEX "(^|/)(tests|fuzz|bench)/")
# The tools' tests are tests of the tools inside the application: they take
# it through app/testing, never from its shell, whose headers would hand
# them its whole object.
list(FILTER tests INCLUDE REGEX "^tools/(.*/)?(tests|fuzz|bench)/")

# The header an include of the file resolves to ("" for none of ours) and
# its layer.
function(resolve file text out outLayer)
  top_layer(${file} layer)
  get_filename_component(dir ${file} DIRECTORY)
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
  set(usedLayer "")
  if(used)
    top_layer(${used} usedLayer)
  endif()
  set(${out} "${used}" PARENT_SCOPE)
  set(${outLayer} "${usedLayer}" PARENT_SCOPE)
endfunction()

# The quoted includes of a file.
function(quoted_includes file out)
  file(STRINGS ${top}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(texts "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" text "${line}")
    list(APPEND texts "${text}")
  endforeach()
  set(${out} "${texts}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(file IN LISTS files)
  top_layer(${file} layer)
  list(FIND top_layers ${layer} rank)
  quoted_includes(${file} texts)
  foreach(text IN LISTS texts)
    resolve(${file} "${text}" used usedLayer)
    if(NOT used)
      continue()
    endif()
    list(FIND top_layers ${usedLayer} usedRank)
    if(usedRank GREATER rank)
      string(APPEND faults "  ${file}: #include \"${text}\" (${usedLayer}/)\n")
    endif()
  endforeach()
endforeach()
foreach(file IN LISTS tests)
  quoted_includes(${file} texts)
  foreach(text IN LISTS texts)
    resolve(${file} "${text}" used usedLayer)
    if(usedLayer STREQUAL "app")
      string(APPEND faults "  ${file}: #include \"${text}\" (the shell's ${used}: take app/testing)\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the top layers (${top_layers}):\n${faults}")
endif()

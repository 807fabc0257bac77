# Fails when a folder of the framework includes from a folder above it. The
# layers, lowest first; a folder may include from its own layer and below.
# Run as: cmake -DROOT=<framework folder> -P CheckLayers.cmake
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

# The layer check (framework/tests/CheckLayers.cmake) resolves every include
# as the compiler does: next to the including file for a quoted one, then in
# the include directories of the targets that compile the file. Those come
# from the build itself: kova_layer_tests() writes, at generate time, each
# target's folder, sources and include directories (with everything its
# libraries hand on) for the check to read, and registers the check on the
# tree and the check of the check on the planted files
# (framework/tests/planted/).
#
# Called last in the top CMakeLists.txt, once every target exists; only in
# the Windows build, which has them all (the native one builds the cores).

function(kova_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kova_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(kova_layer_tests)
  kova_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(content "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(paths "")
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<")
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
      list(APPEND paths ${path})
    endforeach()
    string(APPEND content
      "list(APPEND kova_targets ${target})\n"
      "set(\"sources:${target}\" \"${paths}\")\n"
      "set(\"includes:${target}\" \"$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,;>\")\n")
  endforeach()
  set(file ${PROJECT_BINARY_DIR}/layers/targets.cmake)
  file(GENERATE OUTPUT ${file} CONTENT "${content}")

  set(check ${PROJECT_SOURCE_DIR}/framework/tests/CheckLayers.cmake)
  add_test(NAME kova_layers COMMAND ${CMAKE_COMMAND} -DTOP=${PROJECT_SOURCE_DIR} -DTARGETS=${file} -P ${check})
  add_test(NAME kova_layers_planted
           COMMAND ${CMAKE_COMMAND} -DTOP=${PROJECT_SOURCE_DIR} -DTARGETS=${file}
                   -DPLANTED=${PROJECT_SOURCE_DIR}/framework/tests/planted -P ${check})
  set_tests_properties(kova_layers kova_layers_planted PROPERTIES TIMEOUT 60)
endfunction()

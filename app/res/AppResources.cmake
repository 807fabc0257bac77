# The application's resources and kova_app_resources(target), which puts them
# into a program: defined with the services, before the tools, whose programs
# and tests take them too (Kova.rc holds the tools' dialogs).
set(KOVA_APP_SOURCE ${PROJECT_SOURCE_DIR}/app)
set(KOVA_APP_BINARY ${PROJECT_BINARY_DIR}/app)

# The resources go into each program that links the application (a static
# library cannot carry them): kova_app_resources(target).
set(KOVA_APP_ICONS)
foreach(icon RANGE 500 517)
  list(APPEND KOVA_APP_ICONS ${KOVA_APP_BINARY}/res/type${icon}.ico)
endforeach()
add_custom_command(
  OUTPUT ${KOVA_APP_ICONS}
  COMMAND ${Python3_EXECUTABLE} ${KOVA_APP_SOURCE}/res/draw_type_icons.py ${KOVA_APP_BINARY}/res
  DEPENDS ${KOVA_APP_SOURCE}/res/draw_type_icons.py
  COMMENT "Drawing the file-type icons")
# The main window's pictures: toolbars, splash, tabs, marks, animation, tray icons.
set(KOVA_SHELL_PICTURES toolbar128.bmp large211.bmp splash102.bmp busy181.avi tabs190.bmp buttons191.bmp
    marks145.bmp program128.ico tray540.ico tray541.ico tray542.ico tray543.ico)
list(TRANSFORM KOVA_SHELL_PICTURES PREPEND ${KOVA_APP_BINARY}/res/)
add_custom_command(
  OUTPUT ${KOVA_SHELL_PICTURES}
  COMMAND ${Python3_EXECUTABLE} ${KOVA_APP_SOURCE}/res/draw_shell_res.py ${KOVA_APP_BINARY}/res
  DEPENDS ${KOVA_APP_SOURCE}/res/draw_shell_res.py ${KOVA_APP_SOURCE}/res/draw_type_icons.py
  COMMENT "Drawing the main window's pictures")
list(APPEND KOVA_APP_ICONS ${KOVA_SHELL_PICTURES})
# The wizard frame's side picture.
add_custom_command(
  OUTPUT ${KOVA_APP_BINARY}/res/wizard196.bmp ${KOVA_APP_BINARY}/res/extract193.bmp
         ${KOVA_APP_BINARY}/res/merge194.bmp
  COMMAND ${Python3_EXECUTABLE} ${KOVA_APP_SOURCE}/res/draw_wizard_res.py ${KOVA_APP_BINARY}/res
  DEPENDS ${KOVA_APP_SOURCE}/res/draw_wizard_res.py ${KOVA_APP_SOURCE}/res/draw_shell_res.py
  COMMENT "Drawing the wizard's pictures")
list(APPEND KOVA_APP_ICONS ${KOVA_APP_BINARY}/res/wizard196.bmp ${KOVA_APP_BINARY}/res/extract193.bmp
     ${KOVA_APP_BINARY}/res/merge194.bmp)
# The find dialog's animation.
add_custom_command(
  OUTPUT ${KOVA_APP_BINARY}/res/find180.avi
  COMMAND ${Python3_EXECUTABLE} ${KOVA_APP_SOURCE}/res/draw_find_res.py ${KOVA_APP_BINARY}/res
  DEPENDS ${KOVA_APP_SOURCE}/res/draw_find_res.py ${KOVA_APP_SOURCE}/res/draw_shell_res.py
  COMMENT "Drawing the find dialog's animation")
list(APPEND KOVA_APP_ICONS ${KOVA_APP_BINARY}/res/find180.avi)
# The guide's task icons and the tip's bulb.
set(KOVA_OPTION_PICTURES guide545.ico guide546.ico guide549.ico guide550.ico tip112.bmp)
list(TRANSFORM KOVA_OPTION_PICTURES PREPEND ${KOVA_APP_BINARY}/res/)
add_custom_command(
  OUTPUT ${KOVA_OPTION_PICTURES}
  COMMAND ${Python3_EXECUTABLE} ${KOVA_APP_SOURCE}/res/draw_option_res.py ${KOVA_APP_BINARY}/res
  DEPENDS ${KOVA_APP_SOURCE}/res/draw_option_res.py ${KOVA_APP_SOURCE}/res/draw_shell_res.py
    ${KOVA_APP_SOURCE}/res/draw_type_icons.py
  COMMENT "Drawing the guide's icons and the tip's bulb")
list(APPEND KOVA_APP_ICONS ${KOVA_OPTION_PICTURES})
add_custom_target(kova_app_icons DEPENDS ${KOVA_APP_ICONS})
enable_language(RC)
set(KOVA_APP_RC ${KOVA_APP_SOURCE}/res/Kova.rc CACHE INTERNAL "")
# The tools' dialogs, included by Kova.rc.
set(KOVA_TOOLS_RC ${PROJECT_SOURCE_DIR}/tools/res/Tools.rc ${PROJECT_SOURCE_DIR}/tools/convert/Convert.rc
    CACHE INTERNAL "")
set(KOVA_APP_ICON_FILES "${KOVA_APP_ICONS}" CACHE INTERNAL "")
# Where the tools draw their animations and drive icons. Named here, before any
# folder's programs take these resources: a folder of tools added before the
# one that draws them had no such include folder on a fresh configure, and
# only a build folder configured before kept the name in its cache.
set(KOVA_TOOLS_RES_DIR ${PROJECT_BINARY_DIR}/tools/res CACHE INTERNAL "")
# A program with resources of its own passes its .rc, which includes Kova.rc:
# two .rc files compiled apart number their icon images alike, and the linker
# then keeps only one image of each number.
function(_kova_app_resource_depends target rc)
  set_property(SOURCE ${rc} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${KOVA_APP_ICON_FILES} ${KOVA_APP_RC}
    ${PROJECT_SOURCE_DIR}/app/res/FileCmds.rc
    ${PROJECT_SOURCE_DIR}/app/res/Options.rc
    ${KOVA_SKIN_ICON} ${KOVA_TOOLS_RC} ${KOVA_TOOLS_RES_FILES} ${UILIB_PICTURES})
endfunction()

function(kova_app_resources target)
  set(rc ${KOVA_APP_RC})
  if(ARGC GREATER 1)
    set(rc ${ARGV1})
  endif()
  target_sources(${target} PRIVATE ${rc})
  # The drawn files are listed by folders that may come after this one: the
  # list is read once every folder has added to it.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _kova_app_resource_depends [[${target}]] [[${rc}]])")
  # Kova.rc includes the skin window's resources (skins/res/Skins.rc) and the
  # tools' dialogs (tools/res/Tools.rc) with their drawn animations and icons.
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app/res ${PROJECT_BINARY_DIR}/app/res
    ${KOVA_SKIN_RES_DIRS} ${PROJECT_SOURCE_DIR}/tools/res ${PROJECT_SOURCE_DIR}/framework ${KOVA_TOOLS_RES_DIR})
  add_dependencies(${target} kova_app_icons kova_skin_icon uilib_pictures kova_tools_res)
endfunction()

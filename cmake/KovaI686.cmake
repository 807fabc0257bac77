# The test programs that also run against the 32-bit product.
#
# Kova ships as i686 code. There a COM method, window procedure, callback or
# hook declared without its calling convention corrupts the stack, exported
# functions carry decorated names unless they are plain C, structures take
# their 32-bit layouts and a process has 2 GB of address space; on x86-64,
# which the full suite runs where 32-bit code cannot run natively, none of
# that shows. So these programs are built for i686 as well, and
# scripts/test.sh runs them there (under qemu where 32-bit Wine cannot start).
# Each is here for what it drives through code that is different on i686.
set(KOVA_I686_TESTS
  # The ground under all the others: a window, the registry, waveOut, and
  # faults reaching the program as the processor raised them (the emulated
  # path supplies their trap numbers).
  platform_smoke_test
  # Our window procedures, the hooks that subclass and watch windows, message
  # maps dispatching WPARAM/LPARAM to handlers of every signature, thread
  # entry points, GDI and drag-list callbacks.
  kovafx_window_test
  # Our IDataObject, IDropSource, IDropTarget and IEnumFORMATETC, called by
  # Wine's OLE through their vtables in a real drag; FORMATETC and STGMEDIUM.
  kovafx_ole_test
  # The HTML view's site and event sink (IOleClientSite, IDispatch::Invoke
  # with DISPPARAMS of VARIANTs, whose size differs) as the browser calls them.
  kovafx_html_test
  # The shell: IShellFolder, IEnumIDList and IContextMenu calls with item-ID
  # lists and STRRET, the list's own drop target, the directory watcher's
  # thread, the list's sort callback.
  uilib_shelllist_test
  uilib_shelltree_test
  uilib_shellmenu_test
  uilib_pidl_test
  # Drags: the list's and the tree's drop targets in a real OLE drag, the drag
  # image, scroll timers.
  uilib_dragdrop_test
  # The explorer's HTML view: the event sink's Invoke, document helpers over
  # IDispatch with VARIANT arguments.
  uilib_html_test
  # The owner-drawn list: DRAWITEMSTRUCT, NMLVDISPINFO and the other
  # notification layouts, LVM_SORTITEMS compare callbacks, item data as
  # pointers in LPARAMs.
  uilib_listctrl_test
  # Start-up: the tray icon's NOTIFYICONDATA, the splash, the hand-over of a
  # second instance's files (WM_COPYDATA), the shutdown order.
  app_startup_test
  # Kova.exe itself, started as the user starts it: it must answer its
  # instance message, take files from a second instance and close cleanly.
  app_instance_test
  # The player engine's main road: file input, the MPEG decoder and the
  # waveOut output with its callback, on threads the engine starts.
  playerlib_mainroad_test
  # The skinned player window: its window procedure, drops, timers and the
  # engine's messages carrying pointers.
  skins_player_test
  # The theme loader against hostile themes, in the 2 GB a 32-bit process
  # has: every size a theme asks for is refused before it is made.
  skins_theme_test
  # The CD/DVD dialogs against the simulated engine, which is a 32-bit program
  # too here: the pipe protocol's records between two i686 processes.
  cd_dialogs_test
  # The conversion wizard's pages: property sheet callbacks, the progress
  # page's worker thread and its messages.
  convert_pages_test
  # Entry points found by name: on i686 a plain C export is undecorated only
  # when it is cdecl, and a caller with the wrong convention unbalances the
  # stack. The plug-in host against fake plug-ins, the VOB plug-in's exports,
  # the CDDB library's exports and the ASPI library's (with its packed SRBs).
  audrel_plugin_test
  vob_plugin_test
  cddb_dll_test
  cddb_devices_test
)

# The i686 build of a machine whose full suite runs the x86_64 build builds
# only the product and these programs: building every test twice would
# double the build time on two cores.
option(KOVA_I686_SET "Build and register only the test programs of the 32-bit run" OFF)
# That build's programs run emulated: a process takes seconds to start (each
# outside tool a test runs starts one more) and floating point is many times
# slower, so the bounds that catch a hang are longer.
set(KOVA_I686_TIMEOUT_SCALE 3 CACHE STRING "Factor on the test timeouts of the 32-bit run")

# Programs that are only looked at or timed (the showcases of
# scripts/screenshot.sh, the benchmarks) are left out of that build too.
function(kova_i686_leave_out directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    if(target MATCHES "_(showcase|bench)$")
      set_property(TARGET ${target} PROPERTY EXCLUDE_FROM_ALL TRUE)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    kova_i686_leave_out(${folder})
  endforeach()
endfunction()
if(KOVA_I686_SET)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kova_i686_leave_out ${CMAKE_SOURCE_DIR})
endif()

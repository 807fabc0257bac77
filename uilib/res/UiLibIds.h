// Resource ids of the library's own resource file (UiLib.rc).
#pragma once

#define IDR_LISTCTRL 204    // the list's background and single item
#define IDR_UILIB_TREE_DRAG 208
#define IDR_RIGHTCLICK 210  // an item of the explorer's file list
#define IDI_UILIB_FOLDER 212
#define IDR_LISTHEADER 214  // a column of the list's header

#define ID_UILIB_DRAG_MOVE 42768
#define ID_UILIB_DRAG_COPY 42769
#define ID_UILIB_DRAG_CANCEL 42770

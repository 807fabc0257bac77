// Resource ids of the library's own resource file (UiLib.rc).
#pragma once

#define IDR_UILIB_TREE_DRAG 208
#define IDI_UILIB_FOLDER 212

#define ID_UILIB_DRAG_MOVE 42768
#define ID_UILIB_DRAG_COPY 42769
#define ID_UILIB_DRAG_CANCEL 42770

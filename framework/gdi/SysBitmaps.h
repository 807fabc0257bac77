// Bitmaps the framework makes for the user interface: button images whose
// standard greys follow the system's colours, and the dot a radio menu item
// shows when it is checked.
#pragma once

#include <windows.h>

// A bitmap resource (uncompressed, 1 to 8 bits with a colour table, or 24 and
// 32 bits) as a device bitmap, with the standard button colours replaced by
// the system's: black by COLOR_BTNTEXT, dark grey (128) by COLOR_BTNSHADOW,
// light grey (192) by COLOR_BTNFACE and white by COLOR_BTNHIGHLIGHT. Null when
// the resource is missing or not such a bitmap. The caller deletes it.
HBITMAP AfxLoadSysColorBitmap(HINSTANCE hInst, HRSRC hRsrc);

// The checked bitmap CCmdUI::SetRadio gives a menu item: a dot in the middle
// of the menu's check-mark size (SM_CXMENUCHECK x SM_CYMENUCHECK), black on
// white, monochrome. One for the process, made on first use and kept until
// it ends; whoever draws menus differently may draw into it.
HBITMAP AfxGetRadioCheckBitmap();

// The popup menus of the owner-drawn list. The resource script of every
// program that shows the list includes list/ListMenus.rc, which holds them.
#pragma once

#define IDR_LISTCTRL 204    // the list's background and single item
#define IDR_RIGHTCLICK 210  // an item of the explorer's file list
#define IDR_LISTHEADER 214  // a column of the header

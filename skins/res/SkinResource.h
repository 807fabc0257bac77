// Resource and command ids of the skin window; the numbers are the design's.
#pragma once

// The window class's icon.
#define IDI_SKIN_PLAYER 101
// The submenu of the "KOVA" entry in the window's system menu: commands the
// theme turns into player events.
#define IDR_SKIN_SYSTEM_MENU 192
#define ID_SKIN_SHOW_EXPLORER 6900
#define ID_SKIN_PLAY 6901
#define ID_SKIN_STOP 6902
#define ID_SKIN_PAUSE 6903
#define ID_SKIN_NEXT 6904
#define ID_SKIN_PREVIOUS 6905
#define ID_SKIN_QUIT 6906
// The right-click menu: commands the window hands to the theme as control
// messages (6906 there hides the player, as a user's close does). The window
// still maps the other three ids, but the player has nothing behind them, so
// the menu does not offer them.
#define IDR_SKIN_CONTEXT_MENU 201
#define ID_SKIN_OPEN_FILES 40013
#define ID_SKIN_RELATED_PLAYLIST 40014
#define ID_SKIN_TRACK_LOOKUP 40015
#define ID_SKIN_TRACK_TITLE 40016

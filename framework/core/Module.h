// The module whose resources the framework loads (strings, menus, dialogs).
#pragma once

#include <windows.h>

HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// A resource-only module replaces the exe's own resources; null restores them.
void AfxSetResourceHandle(HINSTANCE hInstResource);

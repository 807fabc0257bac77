// The disc tools as the application reaches them: Kova.exe installs them into
// the application's tool entries before start-up. Start-up then makes the
// engine client and the device list (KovaDiscs(), hub/AppServices.h) for
// the main window, and exit frees them.
#pragma once

// Fills KovaTools() with the disc tools' entries.
void InstallDiscTools();

// The setting "Cddb" as the profile holds it now: the CDDB look-up and the
// track titles ask it before every disc, so Options' switch applies at once.
bool CddbSwitchedOn();

// The burning tools as the application reaches them: Kova.exe installs them
// into the application's tool entries beside the other disc tools.
#pragma once

// Fills KovaTools() with the Make ISO and burn dialogs' entries.
void InstallBurnTools();

// The compress and uncompress dialogs as the application reaches them: the
// tool entry of the compress command.
#pragma once

// Fills KovaTools() with the compress command's entry.
void InstallArchiveTools();

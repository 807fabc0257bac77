// Every modal run of Kova (a dialog, a property sheet, a file, folder or
// print dialog, a message box), on whichever thread and whoever owns it,
// holds the main window's close while it runs: a close asked meanwhile (the
// tray's Exit, the floating window's close) would tear the frame, the engine
// and the language table down under the code waiting in that run. The close
// waits and is sent once the last hold has ended.
#pragma once

#include <windows.h>

class ModalHold {
public:
    ModalHold();
    ~ModalHold();
    ModalHold(const ModalHold&) = delete;
    ModalHold& operator=(const ModalHold&) = delete;

    // The holds now running, on every thread.
    static LONG Count();
    // The window gets WM_CLOSE (posted) once no hold is left.
    static void CloseWhenReleased(HWND window);
};

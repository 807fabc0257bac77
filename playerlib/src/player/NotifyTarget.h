// The windows a player reports its progress to: the playlist view of the main
// player, or a conversion dialog's owner window with its progress bar and texts.
// Made by the caller and handed to a player (Player::SetNotifyTarget), which owns
// it from then on. A zero handle means "none": nothing is sent to it.
#pragma once

#include <windows.h>

// Messages to the owner window.
enum : UINT {
    kNotifyItemStarted = 0x4CC,  // wParam: the index of the item that starts playing
    kNotifyItemEnded = 0x4CA,    // wParam: the index of the item that has ended
    kNotifyStopped = 0x4C9,      // playing stopped, or the end of the list
    kNotifyBatchDone = 0x4C8,    // a conversion batch is done; wParam: kBatchFinished or kBatchFailed
};

// How a batch ended: every item written, or one of them failed (an error, an
// item that would not open, a stop) and left no file of its own.
enum : WPARAM {
    kBatchFinished = 0,
    kBatchFailed = 1,
};

struct NotifyTarget {
    HWND owner = nullptr;
    HWND progressBar = nullptr;
    HWND inputName = nullptr;
    HWND outputName = nullptr;
    HWND counter = nullptr;
    LONG_PTR unused = 0;
};

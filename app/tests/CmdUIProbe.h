// What the frame's command update tells a menu item or a button, asked the
// way the menus and toolbars ask it.
#pragma once

#include "KovaFx.h"

#include <string>

// Records what the update tells an item; -1 while it said nothing.
class RecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    void SetCheck(int check) override { checked = check; }
    void SetRadio(BOOL on) override { checked = on ? 1 : 0; }
    void SetText(LPCSTR text) override { label = text ? text : ""; }
    int enabled = -1;
    int checked = -1;
    std::string label;
};

inline RecordingCmdUI UpdateCommand(CCmdTarget* target, UINT id)
{
    RecordingCmdUI ui;
    ui.m_nID = id;
    target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui;
}

// The skins and the layouts the shell offers: the pictures behind the
// explorer's panes (skins\*.bmp beside the program, "None" first) and the
// player window's themes (layout\*.dat), each read afresh when a list is
// shown, and the skin the panes show now. The shell's own: no tool asks for
// them. The application object holds the one set (CKovaApp::SkinLists()).
#pragma once

#include "KovaFx.h"

#include <vector>

// An entry of the skin or layout list: the title (file name without its
// extension), the file name and the full path, each the ANSI form by which
// the file is reached: the short (8.3) form of a name the ANSI code page
// cannot hold, which is also what the settings keep of the chosen one.
struct SkinEntry {
    CString title;
    CString fileName;
    CString path;
};
typedef SkinEntry LayoutEntry;

class KovaSkinLists {
public:
    // The lists afresh from the application's folder (KovaFiles().AppFolder()),
    // in the order the folder gives its files; 0, or -1 when a list is empty.
    int LoadSkins();
    int LoadLayouts();
    // The index of the skin of that title, or of the layout of that file
    // name, in any case of letters; -1 when there is none.
    int FindSkin(LPCSTR title) const;
    int FindLayout(LPCSTR fileName) const;
    const std::vector<SkinEntry>& Skins() const { return m_skins; }
    const std::vector<LayoutEntry>& Layouts() const { return m_layouts; }
    void Clear();

    // The skin the panes were last given (its title).
    const CString& SkinName() const { return m_skinName; }
    void SetSkinName(const CString& title) { m_skinName = title; }

private:
    std::vector<SkinEntry> m_skins;
    std::vector<LayoutEntry> m_layouts;
    CString m_skinName = "kova";
};

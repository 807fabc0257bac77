// The framework's showcase: a frame with menu, a docked toolbar, a floating
// one, a status bar and a static splitter of a tree view and a list view (an
// HTML view in the state html); on request a dialog, the property sheet, the
// open dialog, the View menu (radio and check marks) or the File menu (the
// recent files) over it.
// scripts/screenshot.sh takes a picture of each state to check that the
// framework looks like any Windows program. Not a test: nothing runs it but
// that script.
//
//   kovafx_showcase.exe STATE MARKER
//     STATE  frame | dialog | sheet | open | menu | recent | html
//     MARKER a file written once the state is on screen; the program ends as
//            soon as it is removed again (or after a minute).
#include "KovaFx.h"
#include "ShowcaseKit.h"
#include "res/ShowcaseIds.h"

namespace {

// Brings up a small document/view program in one named state and holds it there while a marker
// file exists. InitInstance hands the state and the marker path to the frame, creates and fills
// the window, then starts a timer and posts WM_SHOW_STATE. OnCreateClient already reads the state
// during creation, so it has to be set before LoadFrame. The posted message floats the player bar
// and opens whatever the state asks for, often in a modal loop that does not return until it is
// closed. The timer keeps ticking the marker inside those loops, because they dispatch the frame's
// messages too.
const UINT_PTR kWatchTimer = 1;
// Lies in the WM_APP range, which Windows leaves to applications, so no standard control uses the
// number for itself.
const UINT WM_SHOW_STATE = WM_APP + 3;

// Holds no data. It exists so that the creation context has a document to give to the views.
class CShowDoc : public CDocument {
    DECLARE_DYNCREATE(CShowDoc)
};
IMPLEMENT_DYNCREATE(CShowDoc, CDocument)

class CFolderView : public CTreeView {
    // The splitter creates its panes from a CRuntimeClass, so a view needs the dynamic creation
    // macros to be usable there.
    DECLARE_DYNCREATE(CFolderView)
public:
    void OnInitialUpdate() override
    {
        CTreeView::OnInitialUpdate();
        // The control exists by now, so its styles are added afterwards. TVS_SHOWSELALWAYS keeps
        // the selected drive visible while the focus is elsewhere, for example in a dialog over
        // the frame.
        ModifyStyle(0, TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS | TVS_SHOWSELALWAYS);
        HWND tree = m_hWnd;
        HTREEITEM root = Insert(tree, TVI_ROOT, "My Computer");
        HTREEITEM drive = Insert(tree, root, "Local Disk (C:)");
        for (const char* name : {"Music", "Playlists", "Program Files", "Windows"})
            Insert(tree, drive, name);
        // The last item goes in before the expanding starts: TVE_EXPAND has nothing to open on an
        // item that has no children yet.
        Insert(tree, root, "CD Drive (D:)");
        ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
        ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(drive));
        ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(drive));
    }

private:
    // Appends an item below parent and returns its handle, which the caller passes back in as the
    // parent of the next level.
    static HTREEITEM Insert(HWND tree, HTREEITEM parent, const char* text)
    {
        TVINSERTSTRUCTA ins = {};
        ins.hParent = parent;
        ins.hInsertAfter = TVI_LAST;
        // The mask tells the control which members are filled in; the others are ignored.
        ins.item.mask = TVIF_TEXT;
        // The member is not const because the same structure also receives text in other messages.
        // An insert just reads it.
        ins.item.pszText = const_cast<char*>(text);
        return reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
    }
};
IMPLEMENT_DYNCREATE(CFolderView, CTreeView)

class CFileView : public CListView {
    DECLARE_DYNCREATE(CFileView)
public:
    void OnInitialUpdate() override
    {
        CListView::OnInitialUpdate();
        // The view type is a number in a bit field, not a set of flags, so the whole field is
        // cleared first. Otherwise a leftover LVS_SMALLICON (2) together with LVS_REPORT (1) would
        // make LVS_LIST (3).
        ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SHOWSELALWAYS);
        // The full-row style is an extended list view style, which ModifyStyle cannot reach, so it
        // needs its own message. The zero mask there lets the whole value apply.
        HWND list = m_hWnd;
        ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
        struct Column {
            const char* title;
            int width;
            int format;
        } columns[] = {{"Name", 200, LVCFMT_LEFT}, {"Size", 80, LVCFMT_RIGHT}, {"Type", 140, LVCFMT_LEFT}};
        // Columns come before rows, because the texts set for subitems 1 and 2 belong to columns 1
        // and 2.
        for (int i = 0; i < 3; ++i) {
            LVCOLUMNA col = {};
            col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            col.pszText = const_cast<char*>(columns[i].title);
            col.cx = columns[i].width;
            col.fmt = columns[i].format;
            ::SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&col));
        }
        const char* rows[][3] = {{"01 - Overture.mp3", "4,812 KB", "MP3 audio"},
                                 {"02 - Allegro.mp3", "6,022 KB", "MP3 audio"},
                                 {"03 - Finale.wav", "41,380 KB", "Wave sound"},
                                 {"Favorites.m3u", "1 KB", "Play list"},
                                 {"Concert.vob", "812,004 KB", "DVD video"}};
        // Rows go in by ascending index, so each one is appended: r equals the number of rows
        // already present.
        for (int r = 0; r < 5; ++r) {
            LVITEMA item = {};
            item.mask = LVIF_TEXT;
            item.iItem = r;
            item.pszText = const_cast<char*>(rows[r][0]);
            ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            // Starts at 1 because column 0 is the item's own text, given at the insert. The same
            // structure is used again: LVM_SETITEMTEXTA takes the row from wParam and the column
            // and text from the structure.
            for (int c = 1; c < 3; ++c) {
                item.iSubItem = c;
                item.pszText = const_cast<char*>(rows[r][c]);
                ::SendMessageA(list, LVM_SETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
            }
        }
        LVITEMA sel = {};
        // stateMask names the bits to change and state gives their new values, so both need the
        // flag. The message below applies it to index 1, the second row.
        sel.stateMask = sel.state = LVIS_SELECTED;
        ::SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));
    }
};
IMPLEMENT_DYNCREATE(CFileView, CListView)

class CSettingsDlg : public CDialog {
public:
    CSettingsDlg() : CDialog(IDD_SHOW_SETTINGS) {}
    // These initial values are what the dialog shows when it opens; DoDataExchange ties each one
    // to its control.
    CString name = "Kova Player";
    int count = 12;
    int loud = 1;
    // Zero-based position within the radio group, so 1 checks the second button.
    int mode = 1;
    CString skin = "Blue";

    BOOL OnInitDialog() override
    {
        // The list is filled before the base OnInitDialog, which runs the data exchange: "Blue"
        // can be selected only once it is in the list.
        for (const char* s : {"Black", "Blue", "Green"})
            SendDlgItemMessage(IDC_SHOW_SKIN, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        CenterWindow();
        return CDialog::OnInitDialog();
    }
    // One list serves both directions. pDX tells whether values go to the controls or come back
    // from them.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_SHOW_NAME, name);
        DDX_Text(pDX, IDC_SHOW_COUNT, count);
        DDX_Check(pDX, IDC_SHOW_LOUD, loud);
        // Names the first button of the group; the others are found from it through the group
        // order in the dialog template.
        DDX_Radio(pDX, IDC_SHOW_MODE_A, mode);
        DDX_CBString(pDX, IDC_SHOW_SKIN, skin);
    }
};

class CExplorerPage : public CPropertyPage {
public:
    CExplorerPage() : CPropertyPage(IDD_SHOW_EXPLORER) {}
    // Zero-based like the dialog's mode, so 0 checks the first button of the group that starts at
    // IDC_SHOW_LAST.
    int location = 0;
    CString folder = "C:\\Music";
    int path = 1, media = 0, hidden = 1;

    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Radio(pDX, IDC_SHOW_LAST, location);
        DDX_Text(pDX, IDC_SHOW_FOLDER, folder);
        DDX_Check(pDX, IDC_SHOW_PATH, path);
        DDX_Check(pDX, IDC_SHOW_MEDIA, media);
        DDX_Check(pDX, IDC_SHOW_HIDDEN, hidden);
    }
};

class CPlayerPage : public CPropertyPage {
public:
    CPlayerPage() : CPropertyPage(IDD_SHOW_PLAYER) {}
    int onTop = 1, taskbar = 1, dsound = 0;

    BOOL OnInitDialog() override
    {
        for (const char* s : {"Classic (classic.kvt)", "Night (night.kvt)", "Spring (spring.kvt)"})
            SendDlgItemMessage(IDC_SHOW_THEMES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // Index 1 is the Night entry whether or not the list box sorts, because the entries are
        // added in alphabetical order. No exchange covers this list, so the selection is made by
        // hand.
        SendDlgItemMessage(IDC_SHOW_THEMES, LB_SETCURSEL, 1);
        return CPropertyPage::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Check(pDX, IDC_SHOW_ONTOP, onTop);
        DDX_Check(pDX, IDC_SHOW_TASKBAR, taskbar);
        DDX_Check(pDX, IDC_SHOW_DSOUND, dsound);
    }
};

class COptionsSheet : public CPropertySheet {
public:
    // The pages are members declared further down, but they are fully constructed before this body
    // runs, so their addresses can be handed to AddPage.
    explicit COptionsSheet(CWnd* parent) : CPropertySheet("Options", parent)
    {
        // Removes the Apply button. The flag must be set before DoModal creates the sheet from
        // m_psh.
        m_psh.dwFlags |= PSH_NOAPPLYNOW;
        AddPage(&explorer);
        AddPage(&player);
    }
    // Members rather than locals, since the sheet refers to its pages for as long as it is open.
    CExplorerPage explorer;
    CPlayerPage player;

    BOOL OnInitDialog() override
    {
        // The base call goes first so that the centring works on the sheet as the base leaves it.
        // Its result is passed on because it decides who sets the initial focus.
        BOOL result = CPropertySheet::OnInitDialog();
        CenterWindow(m_pParentWnd);
        return result;
    }
};

// The main window. Its bars, splitter and marker are members and so live as long as the frame
// object, while the update handlers near the end supply check marks and pane texts from a few
// fields.
class CShowFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CShowFrame)
public:
    CToolBar toolbar;
    CToolBar player;
    CStatusBar status;
    CSplitterWnd splitter;
    // Compared by exact text. A value that no branch knows gives the same picture as "frame".
    CString state;
    CShowcaseMarker marker{8};

    // Called while the frame's window is being created. pContext carries the document to both
    // views, and the && chain stops at the first failure, which makes the creation of the frame
    // fail as well.
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        CRuntimeClass* right = state == "html" ? RUNTIME_CLASS(CHtmlView) : RUNTIME_CLASS(CFileView);
        // One row and two columns: the tree gets a width of 200, and the last column takes what is
        // left, so its size can be zero.
        return splitter.CreateStatic(this, 1, 2) &&
               splitter.CreateView(0, 0, RUNTIME_CLASS(CFolderView), CSize(200, 100), pContext) &&
               splitter.CreateView(0, 1, right, CSize(0, 0), pContext);
    }

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        // Returning -1 here or below makes the window creation fail. LoadFrame then reports it,
        // and InitInstance ends the program.
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        // The separator pane shows messages and menu help. The other two take their text from
        // OnUpdateFiles and OnUpdateTime.
        static const UINT indicators[] = {ID_SEPARATOR, ID_SHOW_PANE_FILES, ID_SHOW_PANE_TIME};
        if (!status.Create(this) || !status.SetIndicators(indicators, 3))
            return -1;
        DWORD bar = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY;
        if (!toolbar.CreateEx(this, TBSTYLE_FLAT, bar, CRect(1, 2, 1, 2)) || !toolbar.LoadToolBar(IDR_SHOWCASE))
            return -1;
        // Needs an ID of its own, unlike the main toolbar, because OnBarCheck finds the bar to
        // show or hide by the ID of the command.
        if (!player.CreateEx(this, TBSTYLE_FLAT, bar, CRect(1, 2, 1, 2), ID_SHOW_PLAYER_BAR) ||
            !player.LoadToolBar(IDR_SHOW_PLAYER_BAR))
            return -1;
        // The caption of the small window that holds the bar while it floats.
        player.SetWindowText("Player");
        // The frame must allow docking before DockControlBar is called, and a bar can dock only on
        // sides that both it and the frame allow.
        EnableDocking(CBRS_ALIGN_ANY);
        toolbar.EnableDocking(CBRS_ALIGN_ANY);
        player.EnableDocking(CBRS_ALIGN_ANY);
        // Just the main toolbar is docked; the player bar waits for OnShowState to float it.
        DockControlBar(&toolbar);
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR)
    {
        // A moment for everything to paint, then the marker; its removal ends the program.
        marker.Tick();
    }
    afx_msg LRESULT OnShowState(WPARAM, LPARAM)
    {
        // Floated once the frame shows: Wine maps a window shown later above
        // the ones shown before it, owned or not.
        FloatControlBar(&player, CPoint(560, 430));
        // Comes before the branches below, since the modal ones return only when their window is
        // closed.
        SetMessageText(AFX_IDS_IDLEMESSAGE);
        if (state == "dialog")
            OnSettings();
        else if (state == "sheet")
            OnOptions();
        else if (state == "open")
            OnFileOpen();
        else if (state == "html")
            // Wine has no HTML engine: the view shows the address it was given.
            static_cast<CHtmlView*>(splitter.GetPane(0, 1))->Navigate("file:///C:/Kova/Help/index.html");
        else if (state == "menu")
            OpenMenu(1);
        else if (state == "recent")
            OpenMenu(0);
        return 0;
    }
    // Drops the menu bar's popup down as a click on its title would.
    void OpenMenu(int index)
    {
        // For a menu bar item the rectangle is in screen coordinates, which TrackPopupMenu expects
        // too, so left and bottom place the popup right under the title without conversion. If
        // there is no such item, nothing opens.
        RECT title;
        if (::GetMenuItemRect(m_hWnd, ::GetMenu(m_hWnd), index, &title))
            ::TrackPopupMenu(::GetSubMenu(::GetMenu(m_hWnd), index), TPM_LEFTALIGN | TPM_TOPALIGN, title.left,
                             title.bottom, 0, m_hWnd, nullptr);
    }
    // Reached from the menu command and from OnShowState. The dialog object is new for each call,
    // so it opens with the initial values every time.
    afx_msg void OnSettings()
    {
        CSettingsDlg dlg;
        dlg.DoModal();
    }
    afx_msg void OnOptions()
    {
        COptionsSheet sheet(this);
        sheet.DoModal();
    }
    afx_msg void OnFileOpen()
    {
        // The filter is a list of pairs, shown text and then patterns, separated by | and closed
        // by ||. TRUE asks for an open dialog instead of a save dialog.
        CFileDialog dlg(TRUE, "mp3", nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                        "Sound files (*.mp3;*.wav)|*.mp3;*.wav|All files (*.*)|*.*||", this);
        dlg.DoModal();
    }
    // The frame has no command handler for Copy, and the framework greys out commands that nothing
    // handles; this update handler enables the item regardless.
    afx_msg void OnCommandUpdate(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
    // Serves the whole range from ID_SHOW_PLAY to ID_SHOW_STOP: Play sets the flag and any other
    // command in the range clears it.
    afx_msg void OnTransport(UINT nID) { playing_ = nID == ID_SHOW_PLAY; }
    afx_msg void OnUpdatePlay(CCmdUI* pCmdUI) { pCmdUI->SetCheck(playing_); }
    // A fixed text that matches the five rows CFileView inserts; keep the two in step.
    afx_msg void OnUpdateFiles(CCmdUI* pCmdUI) { pCmdUI->SetText("5 files"); }
    afx_msg void OnUpdateTime(CCmdUI* pCmdUI) { pCmdUI->SetText("00:00"); }
    // Remembers the command's ID, which OnUpdateSort compares.
    afx_msg void OnSort(UINT nID) { sortBy_ = nID; }
    // Runs for each item in the sort range, so the mark moves to the item whose ID equals sortBy_
    // and leaves the others.
    afx_msg void OnUpdateSort(CCmdUI* pCmdUI) { pCmdUI->SetRadio(pCmdUI->m_nID == sortBy_); }
    afx_msg void OnGrid() { grid_ = !grid_; }
    afx_msg void OnUpdateGrid(CCmdUI* pCmdUI) { pCmdUI->SetCheck(grid_); }

private:
    // These starting values decide which marks the first picture shows: Play pressed, sorting by
    // type, and the grid checked.
    BOOL playing_ = TRUE;
    UINT sortBy_ = ID_SHOW_SORT_TYPE;
    BOOL grid_ = TRUE;
};
IMPLEMENT_DYNCREATE(CShowFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CShowFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_SHOW_STATE, OnShowState)
    ON_COMMAND(ID_SHOW_SETTINGS, OnSettings)
    ON_COMMAND(ID_SHOW_OPTIONS, OnOptions)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnCommandUpdate)
    ON_COMMAND_RANGE(ID_SHOW_PLAY, ID_SHOW_STOP, OnTransport)
    ON_UPDATE_COMMAND_UI(ID_SHOW_PLAY, OnUpdatePlay)
    ON_UPDATE_COMMAND_UI(ID_SHOW_PANE_FILES, OnUpdateFiles)
    ON_UPDATE_COMMAND_UI(ID_SHOW_PANE_TIME, OnUpdateTime)
    ON_COMMAND_EX(ID_SHOW_PLAYER_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_SHOW_PLAYER_BAR, OnUpdateControlBarMenu)
    ON_COMMAND_RANGE(ID_SHOW_SORT_NAME, ID_SHOW_SORT_SIZE, OnSort)
    ON_UPDATE_COMMAND_UI_RANGE(ID_SHOW_SORT_NAME, ID_SHOW_SORT_SIZE, OnUpdateSort)
    ON_COMMAND(ID_SHOW_GRID, OnGrid)
    ON_UPDATE_COMMAND_UI(ID_SHOW_GRID, OnUpdateGrid)
END_MESSAGE_MAP()

class CShowcaseApp : public CWinApp {
public:
    CShowcaseApp() : CWinApp("KovaShowcase") {}

    BOOL InitInstance() override
    {
        // Registers the classes of the tree, list, toolbar and status bar, so it has to precede
        // LoadFrame, which creates them.
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        // The HTML view hosts an ActiveX control, which needs OLE started on this thread first.
        AfxOleInit();
        // __argc counts the program name, so a value above 1 means that a state was given.
        CString state = __argc > 1 ? __argv[1] : "frame";
        // The recent-file list of the File menu, filled here and never saved.
        LoadStdProfileSettings(4);
        // A new entry goes to the top of the list, so the last path added here becomes the first
        // one in the menu.
        for (const char* path : {"C:\\Music\\Playlists\\party.m3u", "C:\\Music\\Blue in Green.mp3"})
            AddToRecentFileList(path);

        CCreateContext context;
        context.m_pCurrentDoc = new CShowDoc;
        // Not deleted here: a frame deletes itself once its window is destroyed.
        auto* frame = new CShowFrame;
        frame->state = state;
        frame->marker.SetPath(__argc > 2 ? __argv[2] : "showcase.ready");
        if (!frame->LoadFrame(IDR_SHOWCASE, WS_OVERLAPPEDWINDOW, nullptr, &context))
            return FALSE;
        // Makes the frame the window whose closing ends the program's message loop.
        m_pMainWnd = frame;
        // The fixed place keeps the pictures comparable. The frame covers x from 40 to 800 and y
        // from 30 to 550, so the bar floated at 560, 430 starts inside it. With SWP_NOZORDER the
        // null first argument is ignored.
        frame->SetWindowPos(nullptr, 40, 30, 760, 520, SWP_NOZORDER);
        // Triggers OnInitialUpdate in the views, which fills the tree and the list. Doing it
        // before ShowWindow means that the first paint already has the content.
        frame->InitialUpdateFrame(context.m_pCurrentDoc, TRUE);
        frame->ShowWindow(SW_SHOWNORMAL);
        frame->UpdateWindow();
        frame->SetTimer(kWatchTimer, 100);
        // Posted, not sent: a modal state would otherwise block here, before InitInstance has
        // returned and the main loop runs.
        frame->PostMessage(WM_SHOW_STATE);
        return TRUE;
    }
};

// The constructor registers this object as the application that the framework's entry point runs,
// so it must be a global and the only one.
CShowcaseApp theApp;

}  // namespace

/*
 * Shows one tip at a time from a text file in the current language and remembers in the profile
 * where to go on. The constructor opens the file, seeks to the saved offset and reads the first
 * tip, so the member strings are ready when OnInitDialog moves them into the controls. NextTip
 * finds a usable line and SplitTip divides it into text, header, footer and help number;
 * EnableButtons then follows the result. The file stays open for the dialog's lifetime, and the
 * destructor saves the position.
 */
#include "tips/TipDlg.h"

#include "KovaApp.h"
#include "hub/AppServices.h"
#include "audrel.h"
#include "res/Resource.h"

#include <string.h>
#include <sys/stat.h>
#include <time.h>

namespace {

const char kTip[] = "Tip";
const int kLineSize = 1000;

enum {
    kTipText = 1003,
    kFooter = 1264,
    kTellMore = 1266,
    kHeader = 1267,
    kStartup = 2001,
    kNextTip = 2002,
    kFrame = 2004,
    kBulbPlace = 112,
};

// Comment lines start with a semicolon. A leading tab also rules a line out, so a tip can't have
// an empty text field followed by a header.
bool IsSkipped(const char* line)
{
    return line[0] == '\t' || line[0] == '\n' || line[0] == '\r' || line[0] == ' ' || line[0] == ';';
}

// One line into buf (at most kLineSize - 1 characters, the line end
// removed); the rest of a longer line is passed over, so that it never reads
// as a tip of its own. False at the end of the file.
bool ReadLine(FILE* file, char* buf)
{
    if (!fgets(buf, kLineSize, file))
        return false;
    size_t length = strlen(buf);
    // A full buffer without a line end means the line goes on; the feof test excludes a last line
    // that simply has no line end.
    if (length > 0 && buf[length - 1] != '\n' && !feof(file)) {
        int c;
        while ((c = fgetc(file)) != EOF && c != '\n') {
        }
    }
    // An empty line stays an empty line, which is skipped; only the line
    // end of a text goes.
    while (length > 1 && (buf[length - 1] == '\n' || buf[length - 1] == '\r'))
        buf[--length] = '\0';
    return true;
}

// The file's modification time as ctime gives it, without the line end.
CString ModificationTime(const CString& path)
{
    struct _stat info;
    // On failure the result is empty, which equals the default of a profile that has no time yet,
    // so the constructor then keeps the offset.
    if (_stat(path, &info) != 0)
        return CString();
    time_t when = info.st_mtime;
    const char* text = ctime(&when);
    CString result = text ? text : "";
    result.TrimRight();
    return result;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTipDlg, CDialog)
    ON_BN_CLICKED(kNextTip, OnNextTip)
    ON_BN_CLICKED(kTellMore, OnTellMore)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CTipDlg::CTipDlg(CWnd* parent) : CDialog(IDD, parent)
{
    CKovaApp* app = KovaGetApp();
    m_bStartup = static_cast<int>(app->GetProfileInt(kTip, "StartUpShow", 1));
    long offset = static_cast<long>(app->GetProfileInt(kTip, "FilePath", 0));
    m_strHeader = UITranslate("Did you know?");
    // Without a language the path stays empty, no file is opened, and the dialog appears with the
    // "No tips file:" header.
    if (app->m_pLang) {
        m_strPath.Format("%s\\%s.", app->m_pLang->GetDatDir(), "tips");
        m_strPath += app->m_pLang->GetLang();
    }
    // Binary mode makes the offsets from ftell plain byte counts that fseek can take in a later
    // run. It also lets "\r" through, which ReadLine removes.
    m_file = m_strPath.IsEmpty() ? nullptr : fopen(m_strPath, "rb");
    if (!m_file) {
        m_strHeader = UITranslate("No tips file:");
        m_strHeader += m_strPath;
        return;
    }
    // A file changed since the last run starts again at its first tip.
    CString time = ModificationTime(m_strPath);
    // An offset into the old contents could land in the middle of a line of the new ones.
    if (time != app->GetProfileString(kTip, "Time", "")) {
        app->WriteProfileString(kTip, "Time", time);
        offset = 0;
    }
    if (fseek(m_file, offset, SEEK_SET) == 0)
        NextTip();
}

CTipDlg::~CTipDlg()
{
    if (!m_file)
        return;
    // The next run goes on with the following tip.
    AfxGetApp()->WriteProfileInt(kTip, "FilePath", static_cast<int>(ftell(m_file)));
    fclose(m_file);
}

// Resets all tip fields first, because SplitTip sets only those present in the line; otherwise a
// footer or help number of the previous tip would remain. Returns false if there is no file or no
// tip in it.
bool CTipDlg::NextTip()
{
    m_strHeader = UITranslate("Did you know?");
    m_strFooter.Empty();
    m_nHelpContext = 0;
    m_strTip.Empty();
    if (!m_file)
        return false;
    char line[kLineSize];
    // At most one pass round the whole file: a file of comments and blank
    // lines alone has no tip to show, however often it is read.
    bool wrapped = false;
    for (;;) {
        if (!ReadLine(m_file, line)) {
            // The second end of file means that every line has been seen since the rewind. A start
            // at the very end is normal: the first read fails, the file is rewound and the first
            // tip is found.
            if (wrapped) {
                m_bHasTips = false;
                return false;
            }
            wrapped = true;
            rewind(m_file);
            continue;
        }
        if (!IsSkipped(line))
            break;
    }
    SplitTip(line);
    return true;
}

// Cuts the line in place at its tabs, in the order text, header, footer, help number; later fields
// may be missing. "Text\tHead\tFoot\t12" fills all four, while "Text\t\tFoot" keeps the default
// header and leaves the help number at 0.
void CTipDlg::SplitTip(char* line)
{
    char* header = strchr(line, '\t');
    if (header)
        *header++ = '\0';
    m_strTip = line;
    if (!header)
        return;
    char* footer = strchr(header, '\t');
    if (footer)
        *footer++ = '\0';
    // An empty header field only holds the place for the footer, so the default set by NextTip
    // stays.
    if (*header)
        m_strHeader = header;
    if (!footer)
        return;
    char* context = strchr(footer, '\t');
    if (context)
        *context++ = '\0';
    m_strFooter = footer;
    // atoi gives 0 for text that is no number, and 0 counts as no help topic in EnableButtons.
    if (context)
        m_nHelpContext = atoi(context);
}

void CTipDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, kStartup, m_bStartup);
    DDX_Text(pDX, kTipText, m_strTip);
    DDX_Text(pDX, kFooter, m_strFooter);
    DDX_Text(pDX, kHeader, m_strHeader);
}

BOOL CTipDlg::OnInitDialog()
{
    static const UINT kTexts[] = {kNextTip, kTellMore, kStartup, IDOK, 0};
    KovaGetApp()->TranslateDialog(this, kTexts);
    SetWindowText(UITranslate("Tip of the day"));
    // The base class runs DoDataExchange here, which puts the tip already read by the constructor
    // on screen.
    CDialog::OnInitDialog();
    EnableButtons();
    return TRUE;
}

void CTipDlg::EnableButtons()
{
    if (CWnd* next = GetDlgItem(kNextTip))
        next->EnableWindow(HasTips());
    if (CWnd* more = GetDlgItem(kTellMore))
        more->EnableWindow(m_nHelpContext != 0);
}

// The buttons are set again for each tip, since one may have a help topic and the next none.
void CTipDlg::OnNextTip()
{
    NextTip();
    EnableButtons();
    UpdateData(FALSE);
}

void CTipDlg::OnTellMore()
{
    CString help = KovaFiles().AppFolder() + "\\Kova.hlp";
    ::WinHelpA(m_hWnd, help, HELP_CONTEXT, static_cast<ULONG_PTR>(m_nHelpContext));
}

// The startup choice is stored only here, so Cancel leaves the saved one unchanged.
void CTipDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    AfxGetApp()->WriteProfileInt(kTip, "StartUpShow", m_bStartup);
    EndDialog(IDOK);
}

// Paints the white panel inside the frame and then the bulb on it. The bitmap is loaded afresh for
// each paint, so its recolouring uses the current system shadow colour and starts from untouched
// white.
void CTipDlg::OnPaint()
{
    CPaintDC dc(this);
    CWnd* frame = GetDlgItem(kFrame);
    if (!frame)
        return;
    CRect area;
    frame->GetWindowRect(&area);
    ScreenToClient(&area);
    area.DeflateRect(6, 6);
    dc.FillSolidRect(&area, RGB(255, 255, 255));

    CWnd* place = GetDlgItem(kBulbPlace);
    // LR_CREATEDIBSECTION gives direct access to the pixels through bmBits, which the recolouring
    // below needs.
    HBITMAP bulb = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_TIP_BULB),
                                                     IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!place || !bulb)
        return;
    DIBSECTION info = {};
    ::GetObjectA(bulb, sizeof info, &info);
    // The bulb's white ground takes the shadow colour (the picture holds no
    // other white).
    COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    // Only three-byte pixels fit the loop; a bitmap of another depth is drawn with its own
    // colours.
    if (info.dsBm.bmBits && info.dsBm.bmBitsPixel == 24) {
        for (int y = 0; y < info.dsBm.bmHeight; ++y) {
            // Rows are found by bmWidthBytes, not by width times 3, because each row is padded.
            BYTE* row = static_cast<BYTE*>(info.dsBm.bmBits) + y * info.dsBm.bmWidthBytes;
            for (int x = 0; x < info.dsBm.bmWidth; ++x, row += 3) {
                if (row[0] == 255 && row[1] == 255 && row[2] == 255) {
                    // The bytes of a 24-bit pixel lie in the order blue, green, red.
                    row[0] = GetBValue(shadow);
                    row[1] = GetGValue(shadow);
                    row[2] = GetRValue(shadow);
                }
            }
        }
    }
    CRect at;
    place->GetWindowRect(&at);
    ScreenToClient(&at);
    HDC memory = ::CreateCompatibleDC(dc.GetSafeHdc());
    HGDIOBJ oldBitmap = ::SelectObject(memory, bulb);
    ::BitBlt(dc.GetSafeHdc(), at.left, at.top, info.dsBm.bmWidth, info.dsBm.bmHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, oldBitmap);
    ::DeleteDC(memory);
    ::DeleteObject(bulb);
}

HBRUSH CTipDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    // These three texts lie on the white panel. The background colour covers the space behind the
    // letters and the brush the rest of the control; being a stock object, the brush needs no
    // deleting.
    if (nCtlColor == CTLCOLOR_STATIC && (id == kTipText || id == kFooter || id == kHeader)) {
        pDC->SetBkColor(RGB(255, 255, 255));
        return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// Opens the dialog without looking at the startup choice. Returning from DoModal ends the life of
// the local dialog object, and its destructor then saves the file position.
void CKovaApp::ShowTipOfTheDay()
{
    CTipDlg tip(m_pMainWnd);
    tip.DoModal();
}

/*
 * Runs an endless roll of styled lines up an off-screen bitmap and copies that bitmap to the
 * dialog. OnInitDialog must build the memory DC and canvas before it starts the timer, because
 * each tick of kTimer draws there. OnTimer calls StartNextLine once the current line has fully
 * risen, then Scroll shifts the canvas and has DrawLine repeat the current line one pixel higher.
 * The invalidated area is filled by OnPaint, which only copies. OnDestroy stops the timer and
 * frees the canvas; the destructor frees the last picture.
 */
#include "tips/CreditsDlg.h"

#include "KovaApp.h"

#include <string.h>

namespace {

const int kScrollArea = 1157;

// The look of a line, chosen by its last character. The height serves twice: as the font height
// and as the number of ticks a text line takes to rise, so a larger font automatically gets more
// scrolling room.
struct LineStyle {
    char mark;
    int height;
    int weight;
    bool underline;
    COLORREF colour;
};
const LineStyle kStyles[] = {
    {'\n', 21, FW_BOLD, true, RGB(255, 0, 0)},      // title
    {'\t', 17, FW_BOLD, false, RGB(0, 255, 255)},   // section heading
    {'\r', 19, FW_BOLD, false, RGB(255, 255, 0)},   // sub-heading
    {'\f', 15, 100, false, RGB(255, 255, 255)},     // normal line
};
// Used for an empty line, for a picture line, whose mark is not in kStyles, and for an unknown
// mark. Its height must not be 0, since OnTimer divides by it.
const LineStyle kSpacing = {0, 15, 100, false, RGB(255, 255, 255)};

const LineStyle& StyleOf(const CString& line)
{
    if (line.IsEmpty())
        return kSpacing;
    char mark = line[line.GetLength() - 1];
    for (const LineStyle& style : kStyles)
        if (style.mark == mark)
            return style;
    return kSpacing;
}

bool IsPicture(const CString& line)
{
    return !line.IsEmpty() && line[line.GetLength() - 1] == '\b';
}

}  // namespace

// The people behind Kova, by field of work.
const char* const CCreditsDlg::kLines[] = {
    "KOVA Ver 1.20 \n",
    "",
    "",
    "Design\t",
    "Ada Lindqvist\f",
    "Tomas Okafor\f",
    "",
    "Player engine\t",
    "Mira Hakobyan\f",
    "Jonas Petrov\f",
    "Lena Duarte\f",
    "",
    "Explorer\t",
    "Karim Haddad\f",
    "Sofia Brandt\f",
    "",
    "Skins\t",
    "Noel Ferreira\f",
    "Anja Kowalczyk\f",
    "",
    "CD/DVD tools\t",
    "Ravi Menon\f",
    "Ines Moreau\f",
    "Piotr Zielinski\f",
    "",
    "Conversion\t",
    "Hana Sato\f",
    "Oskar Lund\f",
    "",
    "Languages\t",
    "Elif Demir\f",
    "",
    "Testing\t",
    "Marta Novak\f",
    "Sami Laine\f",
    "",
    "Pictures\t",
    "Chloe Martin\f",
    "",
    "Thanks to\t",
    "Everyone who sent a report\f",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "END",
};

BEGIN_MESSAGE_MAP(CCreditsDlg, CDialog)
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CCreditsDlg::CCreditsDlg(CWnd* parent) : CDialog(IDD, parent)
{
    // The "END" entry is the only stop for this loop, so the table must keep it. The count leaves
    // it out, and so it never scrolls by.
    while (strcmp(kLines[m_nLines], "END") != 0)
        ++m_nLines;
}

CCreditsDlg::~CCreditsDlg()
{
    if (m_picture)
        ::DeleteObject(m_picture);
}

BOOL CCreditsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_nLineHeight = 15;
    // Counting from 1 with a height of 15, ticks 1 to 14 scroll plain black and the 15th starts
    // the first line.
    m_nTicks = 1;
    m_nNextLine = 0;
    if (CWnd* area = GetDlgItem(kScrollArea)) {
        area->GetWindowRect(&m_area);
        ScreenToClient(&m_area);
        // The dialog draws the area itself.
        area->ShowWindow(SW_HIDE);
    }
    HDC screen = ::GetDC(m_hWnd);
    m_memory = ::CreateCompatibleDC(screen);
    // Made from the screen DC, not from m_memory: a new memory DC holds a monochrome bitmap, and a
    // canvas compatible with it would lose the colours.
    m_canvas = ::CreateCompatibleBitmap(screen, m_area.Width(), m_area.Height());
    ::ReleaseDC(m_hWnd, screen);
    m_oldCanvas = ::SelectObject(m_memory, m_canvas);
    // A new bitmap has undefined contents, so it is blacked out before the first paint can show
    // it.
    RECT all = {0, 0, m_area.Width(), m_area.Height()};
    ::FillRect(m_memory, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    SetTimer(kTimer, kTimerMs, nullptr);
    return TRUE;
}

// Makes the next table entry current and resets the counters that time and place it. It draws
// nothing itself; the Scroll call later in the same tick shows the first row.
void CCreditsDlg::StartNextLine()
{
    m_nTicks = 1;
    m_strLine = kLines[m_nNextLine];
    // After the last entry the index returns to 0, so the roll repeats until the dialog closes.
    if (++m_nNextLine >= m_nLines)
        m_nNextLine = 0;
    m_nRisen = 0;
    m_nLineHeight = StyleOf(m_strLine).height;
    // The previous bitmap can be deleted here because DrawLine deselects it after each use.
    if (m_picture) {
        ::DeleteObject(m_picture);
        m_picture = nullptr;
    }
    m_bPicture = IsPicture(m_strLine);
    if (!m_bPicture)
        return;
    CString name = m_strLine.Left(m_strLine.GetLength() - 1);
    m_picture = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), name, IMAGE_BITMAP, 0, 0, 0));
    if (!m_picture) {
        // Stopped before the message box, whose message loop would otherwise go on delivering
        // ticks. The timer is not started again, so the roll stays still afterwards.
        KillTimer(kTimer);
        m_bPicture = false;
        CString message;
        message.Format("Could not find bitmap resource \"%s\". Be sure to assign the bitmap a QUOTED resource name",
                       static_cast<LPCSTR>(name));
        AfxMessageBox(message);
        return;
    }
    BITMAP info = {};
    ::GetObjectA(m_picture, sizeof info, &info);
    m_pictureSize = CSize(info.bmWidth, info.bmHeight);
}

void CCreditsDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // Text is timed by m_nTicks, a picture by its own height. For a 21-pixel title the starting
    // tick sets m_nRisen to 1, twenty more bring it to 21, and the next finds 21 % 21 == 0 and
    // moves on.
    if (!m_bPicture) {
        int before = m_nTicks++;
        if (before % m_nLineHeight == 0)
            StartNextLine();
    } else if (m_nRisen > m_pictureSize.cy) {
        // The picture has passed: the next line starts on the next tick.
        m_bPicture = false;
        // Makes the remainder 0 on the next tick, whatever the line height is.
        m_nTicks = m_nLineHeight;
        return;
    }
    Scroll();
    // FALSE skips erasing the background, which would flicker; OnPaint covers the whole area
    // anyway.
    InvalidateRect(&m_area, FALSE);
}

void CCreditsDlg::Scroll()
{
    int width = m_area.Width(), height = m_area.Height();
    ::BitBlt(m_memory, 0, 0, width, height - 1, m_memory, 0, 1, SRCCOPY);
    RECT bottom = {0, height - 1, width, height};
    ::FillRect(m_memory, &bottom, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    // Counted before drawing, so that a new line begins with one row visible at the bottom edge.
    ++m_nRisen;
    DrawLine(m_memory);
}

// Draws the current line whole on each tick, exactly over its copy that Scroll has just moved up.
// Both move by one pixel, so the shapes coincide and only the newly uncovered row changes.
void CCreditsDlg::DrawLine(HDC dc)
{
    int width = m_area.Width(), height = m_area.Height();
    if (m_bPicture && m_picture) {
        // Revealed from its top row down as it rises.
        HDC source = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(source, m_picture);
        // While the picture rises, source and target heights are equal and nothing is scaled: at
        // 40 of 100 rows, its top 40 rows fill the bottom 40 of the area.
        int shown = m_nRisen < m_pictureSize.cy ? m_nRisen : m_pictureSize.cy;
        ::StretchBlt(dc, (width - m_pictureSize.cx) / 2, height - m_nRisen, m_pictureSize.cx, m_nRisen, source, 0, 0,
                     m_pictureSize.cx, shown, SRCCOPY);
        ::SelectObject(source, old);
        ::DeleteDC(source);
        return;
    }
    if (m_strLine.IsEmpty())
        return;
    const LineStyle& style = StyleOf(m_strLine);
    // Without antialiasing, repeated drawing over the same pixels leaves the edges as they are;
    // blended edges would grow heavier with each tick.
    HFONT font = ::CreateFontA(style.height, 0, 0, 0, style.weight, FALSE, style.underline, FALSE, ANSI_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS,
                               "Arial");
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = ::SetTextColor(dc, style.colour);
    // In an area 200 high, a 21-pixel line that has risen 5 gets the rows 195 to 216; the canvas
    // edge cuts off what lies below 200.
    RECT line = {0, height - m_nRisen, width, height - m_nRisen + m_nLineHeight};
    // The last character is dropped unseen, so each text line in the table needs its mark or it
    // loses a letter.
    CString text = m_strLine.Left(m_strLine.GetLength() - 1);
    ::DrawTextA(dc, text, -1, &line, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
}

void CCreditsDlg::OnPaint()
{
    CPaintDC dc(this);
    if (m_memory)
        ::BitBlt(dc.GetSafeHdc(), m_area.left, m_area.top, m_area.Width(), m_area.Height(), m_memory, 0, 0, SRCCOPY);
}

void CCreditsDlg::OnOK()
{
    KillTimer(kTimer);
    EndDialog(IDOK);
}

void CCreditsDlg::OnDestroy()
{
    // Closing by Cancel does not pass through OnOK, so the timer is stopped here as well.
    KillTimer(kTimer);
    // The canvas has to leave the DC before it is deleted, since a bitmap still selected into a DC
    // can't be. The cleared handle also makes OnPaint skip its copy.
    if (m_memory) {
        ::SelectObject(m_memory, m_oldCanvas);
        ::DeleteDC(m_memory);
        m_memory = nullptr;
    }
    if (m_canvas) {
        ::DeleteObject(m_canvas);
        m_canvas = nullptr;
    }
    CDialog::OnDestroy();
}

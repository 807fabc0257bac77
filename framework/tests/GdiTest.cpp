// GDI wrappers: ownership of handles, temporary wrappers from selections, and
// the rectangle arithmetic.
#include <gtest/gtest.h>

#include "KovaFx.h"
#include "res/GdiIds.h"

#include <vector>

namespace {

// Checks the wrappers against raw Win32 calls, keeping plain handles so that an object can still
// be probed after its wrapper is gone. Two kinds of wrapper matter: those that own a handle and
// destroy it, and temporary ones from FromHandle or a selection, which DeleteTempMap() discards
// without touching the handle. Drawing goes to a bitmap selected into a memory DC and is read back
// pixel by pixel. The resource test reads colours through Pixels(), which bypasses the wrappers.
TEST(Gdi, RectArithmetic)
{
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
    EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
    // BottomRight gives a reference into the rectangle, so the assignment moves its corner.
    r.BottomRight() = CPoint(30, 40);
    EXPECT_EQ(r, CRect(10, 20, 30, 40));
    // Each side moves inwards by its own amount: 10+1, 20+2, 30-3, 40-4.
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(11, 22, 27, 36));
    r.OffsetRect(CPoint(-11, -22));
    EXPECT_EQ(r, CRect(0, 0, 16, 14));
    EXPECT_EQ(r & CRect(10, 10, 50, 50), CRect(10, 10, 16, 14));
    // The union is the smallest rectangle around both, including area that belongs to neither.
    EXPECT_EQ(r | CRect(10, 10, 50, 50), CRect(0, 0, 50, 50));
    EXPECT_TRUE((r & CRect(20, 20, 30, 30)).IsRectEmpty());
    CRect flipped(5, 5, 1, 2);
    flipped.NormalizeRect();
    EXPECT_EQ(flipped, CRect(1, 2, 5, 5));
    EXPECT_EQ(CPoint(3, 4) - CPoint(1, 1), CSize(2, 3));
    // The packed 16-bit halves must be sign-extended; read as unsigned, -2 would become 65534.
    EXPECT_EQ(CPoint(MAKELPARAM(-2, -3)), CPoint(-2, -3));
}

TEST(Gdi, ObjectsDeleteWhatTheyOwnAndTemporariesDoNot)
{
    HGDIOBJ owned;
    {
        CBrush brush(RGB(1, 2, 3));
        owned = brush.m_hObject;
        EXPECT_EQ(::GetObjectType(owned), static_cast<DWORD>(OBJ_BRUSH));
    }
    // A type of 0 means the handle no longer names a GDI object.
    EXPECT_EQ(::GetObjectType(owned), 0u);

    HBRUSH foreign = ::CreateSolidBrush(RGB(9, 9, 9));
    CBrush* temp = CBrush::FromHandle(foreign);
    EXPECT_TRUE(temp->IsKindOf(RUNTIME_CLASS(CBrush)));
    // The lookup through the base class finds the wrapper already made for this handle instead of
    // creating a second one.
    EXPECT_EQ(CGdiObject::FromHandle(foreign), temp);
    // From here temp dangles and must not be used; the brush itself lives on and is the test's to
    // delete.
    CGdiObject::DeleteTempMap();
    EXPECT_EQ(::GetObjectType(foreign), static_cast<DWORD>(OBJ_BRUSH));
    ::DeleteObject(foreign);

    CBrush stock;
    stock.CreateStockObject(BLACK_BRUSH);
    // Stock objects belong to the system, so the brush must still be valid when it is fetched
    // again.
    stock.DeleteObject();
    EXPECT_EQ(::GetObjectType(::GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_NE(CDC::GetHalftoneBrush()->m_hObject, nullptr);
    CBrush* volatile none = nullptr;  // volatile: a null that the compiler cannot see
    EXPECT_EQ(none->GetSafeHandle(), nullptr);
}

TEST(Gdi, SelectingIntoAMemoryDcGivesBackTheOwnedObject)
{
    CClientDC screen(nullptr);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    // Made from the screen, because a fresh memory DC holds a monochrome bitmap and a bitmap
    // compatible with it could not show red and blue.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(screen, 8, 8));
    CBitmap* original = mem.SelectObject(&bitmap);
    ASSERT_NE(original, nullptr);
    mem.FillSolidRect(0, 0, 8, 8, RGB(255, 0, 0));
    mem.FillSolidRect(CRect(4, 4, 8, 8), RGB(0, 0, 255));
    EXPECT_EQ(mem.GetPixel(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(mem.GetPixel(5, 5), RGB(0, 0, 255));
    CPen pen(PS_SOLID, 1, RGB(0, 255, 0));
    CPen* oldPen = mem.SelectObject(&pen);
    mem.MoveTo(0, 7);
    // LineTo leaves out its end point, so ending at 8 colours x = 0 to 7, the whole bottom row.
    mem.LineTo(8, 7);
    EXPECT_EQ(mem.GetPixel(2, 7), RGB(0, 255, 0));
    // Selecting the old object returns the very wrapper that was selected, not a temporary one. It
    // also frees the pen and bitmap from the DC, which is destroyed after them; GDI does not
    // delete a bitmap that is still selected.
    EXPECT_EQ(mem.SelectObject(oldPen), &pen);
    EXPECT_EQ(mem.SelectObject(original), &bitmap);

    BITMAP info;
    ASSERT_TRUE(bitmap.GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, 8);

    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, "Arial"));
    LOGFONTA lf;
    font.GetLogFont(&lf);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    // A negative height asks for character height rather than cell height; at 96 dpi, 100 tenths
    // of a point come to about -13.
    EXPECT_LT(lf.lfHeight, 0);
}

TEST(Gdi, RegionsCombine)
{
    CRgn a, b, both;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(20, 0, 30, 10);
    // CombineRgn writes into an existing region, so the target is created empty first.
    both.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(both.PtInRegion(25, 5));
    EXPECT_FALSE(both.PtInRegion(15, 5));
    CRect box;
    both.GetRgnBox(&box);
    // The box spans the gap too, although x = 15 is not in the region.
    EXPECT_EQ(box, CRect(0, 0, 30, 10));
}

TEST(Gdi, MenusAndImageLists)
{
    HMENU h;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, 10, "&Open");
        CMenu sub;
        sub.CreatePopupMenu();
        sub.AppendMenu(MF_STRING, 11, "Inner");
        // A menu destroys its submenus along with itself, so sub gives up its handle here;
        // otherwise both would destroy it.
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "Sub");
        CString text;
        // The ampersand counts: "&Open" has five characters.
        EXPECT_EQ(menu.GetMenuString(10, text, MF_BYCOMMAND), 5);
        EXPECT_STREQ(text, "&Open");
        CMenu* inner = menu.GetSubMenu(1);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->GetMenuItemID(0), 11u);
        // Position 0 is a plain command, which has no submenu.
        EXPECT_EQ(menu.GetSubMenu(0), nullptr);
        h = menu.m_hMenu;
        CMenu::DeleteTempMap();
        EXPECT_TRUE(::IsMenu(h));
    }
    EXPECT_FALSE(::IsMenu(h));

    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1));
    CClientDC screen(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(screen, 32, 16);
    EXPECT_EQ(images.Add(&bitmap, RGB(255, 0, 255)), 0);
    // One bitmap 32 wide is cut into two images of 16, and Add returns the index of the first.
    EXPECT_EQ(images.GetImageCount(), 2);
    HIMAGELIST raw = images.Detach();
    EXPECT_EQ(CImageList::FromHandle(raw)->m_hImageList, raw);
    CImageList::DeleteTempMap();
    // Dropping the temporary wrapper left the list alive; attaching it again gives it an owner
    // that will destroy it.
    EXPECT_TRUE(images.Attach(raw));
}

}  // namespace

namespace {

// Reads the top row as 32-bit pixels and reorders each one: the bitmap data holds red in bits 16
// to 23, a COLORREF in bits 0 to 7. So 0x00FF0000 becomes RGB(255, 0, 0), stored as 0x000000FF.
std::vector<COLORREF> Pixels(HBITMAP bitmap, int width)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -1;  // the top row only
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, so one DWORD per pixel is exactly enough room.
    info.bmiHeader.biBitCount = 32;
    std::vector<DWORD> bgr(width);
    HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, bitmap, 0, 1, bgr.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    std::vector<COLORREF> colours;
    for (DWORD p : bgr)
        colours.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    return colours;
}

}  // namespace

TEST(Gdi, ButtonColoursOfABitmapResourceFollowTheSystem)
{
    // Listed in the order of the pixels in the top row. Red is not a button colour and must come
    // through unchanged.
    const std::vector<COLORREF> expected = {::GetSysColor(COLOR_BTNTEXT), ::GetSysColor(COLOR_BTNSHADOW),
                                            ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNHIGHLIGHT),
                                            RGB(255, 0, 0)};
    HINSTANCE inst = AfxGetResourceHandle();
    for (int id : {IDB_SYSCOLOURS8, IDB_SYSCOLOURS24}) {
        HBITMAP bitmap = AfxLoadSysColorBitmap(inst, ::FindResourceA(inst, MAKEINTRESOURCEA(id), RT_BITMAP));
        ASSERT_NE(nullptr, bitmap) << id;
        BITMAP bm = {};
        ::GetObjectA(bitmap, sizeof bm, &bm);
        EXPECT_EQ(5, bm.bmWidth) << id;
        EXPECT_EQ(2, bm.bmHeight) << id;
        EXPECT_EQ(expected, Pixels(bitmap, 5)) << id;
        ::DeleteObject(bitmap);
    }
    // What is not a whole bitmap gives none.
    EXPECT_EQ(nullptr, AfxLoadSysColorBitmap(inst, nullptr));
    EXPECT_EQ(nullptr,
              AfxLoadSysColorBitmap(inst, ::FindResourceA(inst, MAKEINTRESOURCEA(IDR_SHORT_BITMAP), RT_RCDATA)));
}

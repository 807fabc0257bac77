// The drag list box, dragged with the real mouse: the system's drag-list
// notifications reach the list box object through its parent, and the
// default handling moves the dragged item. Real input: these cases run alone
// on their display.
#include <gtest/gtest.h>

#include "KovaFx.h"
#include "PointerInput.h"
#include "Pump.h"

#include <string>
#include <vector>

namespace {

class CLoggingDragList : public CDragListBox {
public:
    std::vector<std::string> log;

    BOOL BeginDrag(CPoint pt) override
    {
        BOOL ok = CDragListBox::BeginDrag(pt);
        log.push_back(ok ? "begin" : "refused");
        return ok;
    }
    UINT Dragging(CPoint pt) override
    {
        if (log.empty() || log.back() != "dragging")
            log.push_back("dragging");
        return CDragListBox::Dragging(pt);
    }
    void Dropped(int nSrcIndex, CPoint pt) override
    {
        log.push_back("dropped " + std::to_string(nSrcIndex));
        CDragListBox::Dropped(nSrcIndex, pt);
    }
    void DrawInsert(int nItem) override
    {
        if (markers.empty() || markers.back() != nItem)
            markers.push_back(nItem);
        CDragListBox::DrawInsert(nItem);
    }
    std::vector<int> markers;  // where the insertion marker went, in order
};

void SendMouse(DWORD flags, POINT screen)
{
    pointer::Send({pointer::MoveTo(screen, flags)});
}

POINT ItemCentre(const CListBox& list, int index)
{
    RECT r;
    list.GetItemRect(index, &r);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(list.m_hWnd, &p);
    return p;
}

std::vector<std::string> Items(const CListBox& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetText(i, text);
        items.push_back(static_cast<LPCSTR>(text));
    }
    return items;
}

}  // namespace

TEST(DragList, AnItemDraggedWithTheMouseMovesToWhereItIsDropped)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Drag list", WS_POPUP | WS_VISIBLE | WS_BORDER, 40, 40, 240, 200,
                                nullptr, nullptr));
    CLoggingDragList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                            CRect(10, 10, 200, 180), &parent, 100));
    for (const char* s : {"A", "B", "C", "D", "E"})
        list.AddString(s);
    list.SetItemData(0, 0xA0);
    parent.SetForegroundWindow();
    ASSERT_TRUE(PumpUntil([&] { return parent.IsWindowVisible() != FALSE; }));

    // Item A is carried down onto item D: it lands before D.
    POINT from = ItemCentre(list, 0), to = ItemCentre(list, 3);
    SendMouse(0, from);
    SendMouse(MOUSEEVENTF_LEFTDOWN, from);
    ASSERT_TRUE(PumpUntil([&] { return !list.log.empty(); })) << "no drag-list notification reached the list box";
    ASSERT_EQ(list.log.front(), "begin");
    for (int step = 1; step <= 4; ++step) {
        POINT p = {from.x, from.y + (to.y - from.y) * step / 4};
        SendMouse(0, p);
        ASSERT_TRUE(PumpUntil([&] { POINT c; ::GetCursorPos(&c); return c.y == p.y; }));
    }
    ASSERT_TRUE(PumpUntil([&] { return list.log.back() == "dragging"; }));
    SendMouse(MOUSEEVENTF_LEFTUP, to);
    ASSERT_TRUE(PumpUntil([&] { return list.log.back().rfind("dropped", 0) == 0; }));

    EXPECT_EQ(list.log, (std::vector<std::string>{"begin", "dragging", "dropped 0"}));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"B", "C", "A", "D", "E"}));
    // The marker followed the mouse down to D and went with the drop.
    ASSERT_GE(list.markers.size(), 2u);
    EXPECT_EQ(3, list.markers[list.markers.size() - 2]);
    EXPECT_EQ(-1, list.markers.back());
    EXPECT_EQ(list.GetItemData(2), 0xA0u);
    EXPECT_EQ(list.GetCurSel(), 2);
    parent.DestroyWindow();
}

// The theme file's elements, natively: what each element hands to the objects
// it makes, recorded by a builder of stand-ins.
#include "theme/ThemeReader.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every object is a record of what it was given; the log holds the calls.
struct Thing {
    // Find looks records up by kind and name together, so a bitmap and a panel may share a name.
    // Both are filled in by New and stay unchanged afterwards.
    std::string kind, name;
    std::vector<std::string> log;
    std::vector<Thing*> children;  // panels of a window, controls of a panel
    // Null for an object made outside every window, which is how a test tells a stray control from
    // one that belongs somewhere.
    Thing* window = nullptr;
};

// The reader only gets a Thing's address dressed up as a Bitmap, Font, Window, Panel or Control
// pointer. No such object stands behind it, so the pointer may be stored, compared and handed
// back, but reading through it as a T would be undefined behaviour. Of turns it back, and a null
// pointer stays null in both directions.
template <typename T>
T* As(Thing* t)
{
    return reinterpret_cast<T*>(t);
}
template <typename T>
Thing* Of(T* p)
{
    return reinterpret_cast<Thing*>(p);
}

// Gives the edges in the order the markup writes them, without blanks, so that Rect="1,2,3,4"
// shows up in a log as 1,2,3,4.
std::string Str(const SkinRect& r)
{
    std::ostringstream s;
    s << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    return s.str();
}

// Stands in for the part of the reader that makes real objects. Each Make override creates a
// Thing, the Set, Link and Add overrides append a line to its log or children, and the Delete
// overrides only count. The parsing itself is the base class's, so a log shows what the elements
// of a markup text were turned into.
class RecordingReader : public ThemeReader {
public:
    // The folder ends in a backslash because the expected paths are this text followed directly by
    // the file's relative name.
    RecordingReader() { themeDir = "C:\\theme\\"; }
    // The cleanup has to run here and not in a base destructor: once this body has ended, virtual
    // calls no longer reach the Delete overrides of this class. The records outlive the body too,
    // since members are destroyed after it. After a failed Load there is nothing left to discard,
    // and DiscardLoad has to accept that.
    ~RecordingReader() override
    {
        DiscardLoad();
        DeleteSet(current);
    }

    // Goes through a whole load in the order the reader expects: begin, parse, then either discard
    // or take over. A nonzero parse result drops the half-made objects and leaves the current set
    // in place. On success the set that TakeNewSet gives back is deleted, so a second Load on the
    // same reader raises the deleted count by the first theme's objects.
    int Load(const std::string& text)
    {
        BeginLoad();
        int result = ParseString(text);
        if (result != 0) {
            DiscardLoad();
            return result;
        }
        ObjectSet old = TakeNewSet();
        DeleteSet(old);
        return 0;
    }
    const ObjectSet& Current() const { return current; }
    // Searches in the order of making and returns the first match, so with several objects of one
    // name, such as the DummyPanels of two windows, the later ones have to be reached through
    // their window's children. Deleted objects are still found.
    Thing* Find(const std::string& kind, const std::string& name)
    {
        for (auto& t : things)
            if (t->kind == kind && t->name == name)
                return t.get();
        return nullptr;
    }
    // Joins the entries with single blanks into one line that a test can compare whole, which
    // checks the order of the calls as well as their content. An object that exists but received
    // no call gives an empty text, which differs from the word for an object that was not made.
    std::string Log(const std::string& kind, const std::string& name)
    {
        Thing* t = Find(kind, name);
        if (!t)
            return "missing";
        std::string out;
        for (const std::string& l : t->log)
            out += (out.empty() ? "" : " ") + l;
        return out;
    }
    // Counts objects of every kind together, whether they went with a failed load or with a
    // replaced theme. Tests compare it with a value taken earlier instead of with an absolute
    // number.
    int deleted = 0;

protected:
    Thing* New(const std::string& kind, const std::string& name)
    {
        things.push_back(std::make_unique<Thing>());
        things.back()->kind = kind;
        things.back()->name = name;
        return things.back().get();
    }
    // Answers for a picture without touching the disk. The keys of bitmapSizes are searched for
    // anywhere in the full path, folder included, so a key such as "theme" would match every file.
    // The loop does not stop at a match: if two keys fit, the later one in map order wins. Without
    // a match the picture is 64 x 32, and several expected messages depend on that height.
    int ProbeBitmap(const std::string& path, int32_t& width, int32_t& height, std::string&) override
    {
        probed.push_back(path);
        width = 64;
        height = 32;
        for (const auto& size : bitmapSizes) {
            if (path.find(size.first) != std::string::npos) {
                width = size.second.x;
                height = size.second.y;
            }
        }
        return 0;
    }
    // Shares the probed list with ProbeBitmap, so a test can see every question about a file in
    // one place. Here the first matching key in map order decides, and an unlisted file holds 1000
    // bytes.
    int64_t FileSize(const std::string& path) override
    {
        probed.push_back(path);
        for (const auto& size : fileSizes) {
            if (path.find(size.first) != std::string::npos)
                return size.second;
        }
        return 1000;
    }
    // The transparent colour arrives as a pointer that is null when there is none. Only its
    // presence is logged, so these tests do not check the colour's value.
    Bitmap* MakeBitmap(const std::string& name, const SkinColor* trans, const std::string& path, int&,
                       std::string&) override
    {
        Thing* t = New("bitmap", name);
        t->log.push_back(path);
        t->log.push_back(trans ? "trans" : "opaque");
        return As<Bitmap>(t);
    }
    // The brackets keep an empty part visible: a font given by face reads [Tahoma,Arial][], one
    // given by file has the empty pair first.
    Font* MakeFont(const std::string& name, const std::string& faces, const std::string& path,
                   std::string&) override
    {
        Thing* t = New("font", name);
        t->log.push_back("[" + faces + "][" + path + "]");
        return As<Font>(t);
    }
    Window* MakeWindow(const std::string& name) override { return As<Window>(New("window", name)); }
    void SetBackground(Window* w, Bitmap* b, const SkinRect& r) override
    {
        Of(w)->log.push_back("background " + Of(b)->name + " " + Str(r));
    }
    void SetDockPosition(Window* w, const SkinPoint& p) override
    {
        Of(w)->log.push_back("dock " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    Panel* MakePanel(const std::string& name, Window* w) override
    {
        Thing* t = New("panel", name);
        t->window = Of(w);
        return As<Panel>(t);
    }
    // Sets the window again because a panel can exist before its own element is read, made by
    // another panel's link to it. For the toggle position only its presence is logged, not the
    // coordinates.
    void SetupPanel(Panel* p, const PanelSpec& s, Window* w) override
    {
        Of(p)->window = Of(w);
        Of(p)->log.push_back("z" + std::to_string(s.zOrder) + " " + Str(s.rect) + " at " + std::to_string(s.pos.x) +
                             "," + std::to_string(s.pos.y) + (s.open ? " open" : " closed") +
                             (s.hidden ? " hidden" : "") + (s.hasTogglePos ? " toggle" : ""));
    }
    // The link's enum value indexes the names, so the array must keep the order of PanelLink. The
    // last digits of the target's address go into the log as well, because a name alone could not
    // show whether a link points at the panel that was later set up or at a second one of the same
    // name.
    void LinkPanel(Panel* p, PanelLink link, Panel* target) override
    {
        static const char* const names[] = {"OnCloseHide", "OnCloseShow", "OnOpenHide", "OnOpenShow"};
        Of(p)->log.push_back(std::string(names[int(link)]) + "=" + Of(target)->name + "@" +
                             std::to_string(reinterpret_cast<uintptr_t>(target) % 100000));
        links[Of(p)->name + names[int(link)]] = Of(target);
    }
    void AddPanel(Window* w, Panel* p) override { Of(w)->children.push_back(Of(p)); }
    // The window is null for a control outside every window. The kind is logged as its enum
    // number, so the expected texts depend on the order of that enum: a SliderControl reads kind2,
    // a PixSliderControl kind8. The attributes that follow are logged only for the kinds they
    // belong to.
    Control* MakeControl(const ControlSpec& s, Window* w) override
    {
        Thing* t = New("control", s.name);
        t->window = Of(w);
        std::ostringstream d;
        d << "kind" << s.kind;
        if (s.kind == kSliderControl || s.kind == kVSliderControl)
            d << " thumbs" << s.thumbStates << " frames" << s.frames << " notch" << s.notch << " width" << s.notchWidth;
        if (s.kind == kPixSliderControl)
            d << " states" << s.numStates << (s.reveal ? " reveal" : " plain");
        if (s.kind == kPixmapFontControl)
            d << (s.ignoreCase ? " ignorecase" : " case");
        if (s.hasUrl)
            d << " url " << s.url;
        // The whole description is one entry and comes first in the log, since the control must
        // exist before any other call can name it.
        t->log.push_back(d.str());
        return As<Control>(t);
    }
    void SetControlRect(Control* c, const SkinRect& r) override { Of(c)->log.push_back("rect " + Str(r)); }
    void SetControlPos(Control* c, const SkinPoint& p) override
    {
        Of(c)->log.push_back("pos " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void SetControlBitmap(Control* c, Bitmap* b, const SkinRect& r, bool horizontal) override
    {
        Of(c)->log.push_back("bitmap " + Of(b)->name + " " + Str(r) + (horizontal ? " across" : " down"));
    }
    // The state is logged as a number that counts from 0 in the order Normal, MouseOver, Pressed,
    // Disabled, DisabledMouseOver, Dragging, Hidden, HiddenMouseOver. State="Pressed" without
    // StateNum therefore reads 2/0, and HiddenMouseOver with StateNum 2 reads 7/2. The rectangle
    // is left out of the log.
    void SetControlStateBitmap(Control* c, Bitmap* b, const SkinRect&, int32_t state, int32_t num) override
    {
        Of(c)->log.push_back("state " + Of(b)->name + " " + std::to_string(state) + "/" + std::to_string(num));
    }
    void SetControlDesc(Control* c, const std::string& t) override { Of(c)->log.push_back("desc " + t); }
    void SetControlTip(Control* c, const std::string& t) override { Of(c)->log.push_back("tip " + t); }
    // Of the colour only the red part is logged, so a test colour needs its telling digits there:
    // #100000 gives 16. The alignment is passed on as written, and its brackets show when it is
    // empty.
    void SetTextStyle(Control* c, const TextStyle& s) override
    {
        Of(c)->log.push_back("style " + Of(s.font)->name + " " + std::to_string(s.color.red) + " [" + s.align + "]" +
                             (s.bold ? " bold" : "") + (s.italic ? " italic" : "") + (s.underline ? " underline" : ""));
    }
    void SetTargetWindow(Control* c, const std::string& w) override { Of(c)->log.push_back("goes to " + w); }
    void SetTogglePanel(Control* c, Panel* p) override { Of(c)->log.push_back("toggles " + Of(p)->name); }
    void AddFontMapLine(Control* c, const std::string& l) override { Of(c)->log.push_back("map " + l); }
    void SetTimePart(Control* c, const std::string& p, const std::string& n) override
    {
        Of(c)->log.push_back("part " + p + "=" + n);
    }
    void SetTroughBitmap(Control* c, const TroughSpec& t) override
    {
        Of(c)->log.push_back("trough " + std::to_string(t.numFrames) + (t.horizontal ? " across" : " down") + " gap" +
                             std::to_string(t.gap) + (t.maxInCenter ? " centre" : ""));
    }
    void SetActivationBitmap(Control* c, Bitmap* b, const SkinRect&) override
    {
        Of(c)->log.push_back("activation " + Of(b)->name);
    }
    // Records the membership on both sides: the panel's children for tests that walk down from a
    // window, and the control's log for tests that look at one control.
    void AddControl(Panel* p, Control* c) override
    {
        Of(p)->children.push_back(Of(c));
        Of(c)->log.push_back("in " + Of(p)->name);
    }
    // The Thing is kept, so a test can still read its log after the deletion. Deleting the same
    // object twice would be counted twice, which lets an exact count catch it.
    void DeleteBitmap(Bitmap*) override { ++deleted; }
    void DeleteFont(Font*) override { ++deleted; }
    void DeleteWindow(Window*) override { ++deleted; }
    void DeletePanel(Panel*) override { ++deleted; }
    void DeleteControl(Control*) override { ++deleted; }

public:
    // Keyed by the panel's name followed directly by the link's name, as in oneOnOpenShow. A
    // second link of the same kind from a panel of the same name replaces the first.
    std::map<std::string, Thing*> links;
    // Every path the reader asked about (a probe or a size); a name in a
    // path gives a bitmap or a file its size.
    std::vector<std::string> probed;
    // Both tables have to be filled before Load, because the reader asks for the sizes while it
    // parses.
    std::map<std::string, SkinPoint> bitmapSizes;
    std::map<std::string, int64_t> fileSizes;

private:
    // Owns every record until the reader is destroyed. The vector holds pointers and not the
    // Things themselves, because the reader and the links keep their addresses and a growing
    // vector would otherwise move them.
    std::vector<std::unique_ptr<Thing>> things;
};

const char kBitmaps[] = "<Bitmap Name=\"b\" File=\"b.bmp\" TransColor=\"#ff00FF\"/><Font Name=\"f\" Face=\"Tahoma\"/>";

// Compares the full log of one control per row. The rows also fix how attribute words are read:
// yes and no in any of the cases used here, but Style and MaxInCenter by exact spelling.
TEST(ThemeReaderTest, ControlElementsHandOnTheirAttributes)
{
    // A ControlBitmap is laid out down only for Style="Vert" and a trough only for "Vert" too, so
    // "vert" gives across in both. MaxInCenter="true" centres, while "True" does not. Missing
    // attributes show their defaults: thumbs1 frames3 notch-1 width-1 for a slider, and reveal for
    // a PixSliderControl. Text after the fourth number of a Rect is ignored, as in "1,2,3,4 and
    // more".
    struct {
        const char* markup;
        const char* control;
        const char* log;
    } rows[] = {
        {"<SliderControl Name=\"s\"><Position Rect=\"1,2,3,4\"/><ControlBitmap Rect=\"0,0,9,9\" Name=\"b\"/><Info/>"
         "</SliderControl>",
         "s", "kind2 thumbs1 frames3 notch-1 width-1 rect 1,2,3,4 bitmap b 0,0,9,9 across in DummyPanel"},
        {"<VSliderControl Name=\"v\" ThumbStates=\"4\" Frames=\"2\" Notch=\"50\" NotchWidth=\"10\"><Position "
         "Rect=\"1,2,3,4 and more\"/><ControlBitmap Rect=\"0,0,9,9\" Name=\"b\" Style=\"Vert\"/>"
         "<SliderTroughBitmap Rect=\"0,0,1,1\" Name=\"b\" NumFrames=\"5\" Style=\"vert\" DeltaBetweenFrames=\"2\" "
         "MaxInCenter=\"True\"/><Info/></VSliderControl>",
         "v", "kind3 thumbs4 frames2 notch50 width10 rect 1,2,3,4 bitmap b 0,0,9,9 down trough 5 across gap2 in DummyPanel"},
        {"<VSliderControl Name=\"v\"><Position Rect=\"1,2,3,4\"/><ControlBitmap Rect=\"0,0,9,9\" Name=\"b\" "
         "Style=\"vert\"/><SliderTroughBitmap Rect=\"0,0,1,1\" Name=\"b\" NumFrames=\"5\" Style=\"Vert\" "
         "MaxInCenter=\"true\"/><Info/></VSliderControl>",
         "v", "kind3 thumbs1 frames3 notch-1 width-1 rect 1,2,3,4 bitmap b 0,0,9,9 across trough 5 down gap0 centre in DummyPanel"},
        {"<PixSliderControl Name=\"p\" NumStates=\"3\" Reveal=\"no\"><Position Pos=\"5,6\"/><ActivationBitmap "
         "Rect=\"0,0,1,1\" Name=\"b\"/><ControlStateBitmap Rect=\"0,0,1,1\" Name=\"b\" State=\"Pressed\"/><Info "
         "Desc=\"d\" Tip=\"t\"/></PixSliderControl>",
         "p", "kind8 states3 plain pos 5,6 activation b state b 2/0 desc d tip t in DummyPanel"},
        {"<PixSliderControl Name=\"p\" NumStates=\"3\"><Position Pos=\"5,6\"/><ControlStateBitmap Rect=\"0,0,1,1\" "
         "Name=\"b\" State=\"HiddenMouseOver\" StateNum=\"2\"/><Info/></PixSliderControl>",
         "p", "kind8 states3 reveal pos 5,6 state b 7/2 in DummyPanel"},
        {"<ButtonControl Name=\"Logo\" URL=\"http://127.0.0.1/\"><Position Rect=\"1,1,2,2\" Pos=\"3,4\"/>"
         "<ControlBitmap Rect=\"0,0,1,1\" Name=\"b\"/><Info/><ChangeWindow Window=\"w\"/><TogglePanel Panel=\"x\"/>"
         "<Action/></ButtonControl>",
         "Logo", "kind0 url http://127.0.0.1/ rect 1,1,2,2 pos 3,4 bitmap b 0,0,1,1 across goes to w toggles x in DummyPanel"},
        {"<TextControl Name=\"t\"><Style Font=\"f\" Color=\"#100000\" Bold=\"YES\" Italic=\"no\" Underline=\"yes\" "
         "Align=\"Center\"/><Position Rect=\"1,1,2,2\"/></TextControl>",
         "t", "kind1 style f 16 [Center] bold underline rect 1,1,2,2 in DummyPanel"},
        {"<PixmapFontControl Name=\"d\" IgnoreCase=\"Yes\"><Position Rect=\"1,1,2,2\"/><ControlBitmap Rect=\"0,0,1,1\" "
         "Name=\"b\"/><FontMap Map=\"ABC\"/><FontMap Map=\"abc\"/></PixmapFontControl>",
         "d", "kind6 ignorecase rect 1,1,2,2 bitmap b 0,0,1,1 across map ABC map abc in DummyPanel"},
        {"<PixmapTimeControl Name=\"T\"><PartName Part=\"Minus\" Name=\"m\"/><PartName Part=\"Other\" Name=\"o\"/>"
         "</PixmapTimeControl>",
         "T", "kind7 part Minus=m part Other=o in DummyPanel"},
    };
    // Each row gets a fresh reader, so that Find cannot return a control of the same name from an
    // earlier row; v and p both occur twice.
    for (const auto& row : rows) {
        RecordingReader reader;
        // The window has no Panel element, so each control lands in a DummyPanel, and that is why
        // every expected log ends with it.
        std::string markup = std::string(kBitmaps) + "<Window Name=\"MainWindow\">" + row.markup + "</Window>";
        ASSERT_EQ(0, reader.Load(markup)) << row.markup << "\n" << reader.ErrorText();
        EXPECT_EQ(row.log, reader.Log("control", row.control)) << row.markup;
    }
}

// Covers the elements around the controls: bitmaps, fonts, theme details, windows and panels. All
// of it is one theme, so it also shows that the elements do not disturb each other.
TEST(ThemeReaderTest, DocumentElementsHandOnTheirAttributes)
{
    RecordingReader reader;
    std::string markup =
        "<Bitmap Name=\"a\" File=\"a.bmp\" TransColor=\"red\"/>"
        "<Bitmap Name=\"r\" File=\"art\\r.bmp\"/><Bitmap Name=\"d\" File=\"art/sub/d.bmp\"/>"
        "<Bitmap File=\"relative.bmp\"/>"
        "<Font Name=\"f\" Face=\"Tahoma,Arial\"/><Font Name=\"g\" File=\"g.ttf\"/>"
        "<ThemeInfo Name=\"N\" Author=\"A\"/><ThemeInfo EMail=\"E\"/>"
        "<Window Name=\"MainWindow\"><DockPosition Pos=\" 7 , 8 \"/>"
        "<Panel Name=\"one\" ZOrder=\"x\" Rect=\"0,0,5,5\" Pos=\"1,1\" Bitmap=\"a\" Open=\"YES\" Hide=\"yes\" "
        "TogglePos=\"2,2\" OnOpenShow=\"two\"/>"
        "<Panel Name=\"two\" ZOrder=\"3\" Rect=\"0,0,5,5\" Pos=\"1,1\" Bitmap=\"a\" Open=\"no\"/>"
        "</Window>"
        "<Window Name=\"Other\"><BackgroundBitmap Name=\"a\" Rect=\"0,0,5,5\"/>"
        "<ButtonControl Name=\"b1\"><Position Pos=\"1,1\"/><ControlBitmap Rect=\"0,0,1,1\" Name=\"a\"/><Info/>"
        "</ButtonControl>"
        "<ButtonControl Name=\"b2\"><Position Pos=\"1,1\"/><ControlBitmap Rect=\"0,0,1,1\" Name=\"a\"/><Info/>"
        "</ButtonControl></Window>";
    ASSERT_EQ(0, reader.Load(markup)) << reader.ErrorText();
    // TransColor="red" is not in the # form used by the prelude, and the bitmap is made without a
    // transparent colour instead of the load failing.
    EXPECT_EQ("C:\\theme\\a.bmp opaque", reader.Log("bitmap", "a"));
    EXPECT_EQ("C:\\theme\\art\\r.bmp opaque", reader.Log("bitmap", "r"));
    // Forward slashes in a File attribute come out as backslashes, so art/sub/d.bmp and a name
    // written with backslashes lead to the same form of path.
    EXPECT_EQ("C:\\theme\\art\\sub\\d.bmp opaque", reader.Log("bitmap", "d"));
    EXPECT_EQ("C:\\theme\\relative.bmp opaque", reader.Log("bitmap", ""));
    EXPECT_EQ("[Tahoma,Arial][]", reader.Log("font", "f"));
    EXPECT_EQ("[][C:\\theme\\g.ttf]", reader.Log("font", "g"));
    // The theme details are spread over two ThemeInfo elements. The second has only an EMail and
    // must leave the name and author of the first as they were.
    EXPECT_EQ("N", reader.Current().info.name);
    EXPECT_EQ("A", reader.Current().info.author);
    EXPECT_EQ("E", reader.Current().info.email);
    EXPECT_EQ("dock 7,8", reader.Log("window", "MainWindow"));
    // ZOrder="x" is not a number and counts as 0. The link to "two" is read before the element of
    // that panel, so the matching address digits show that the later element set up the panel the
    // link had already made.
    EXPECT_EQ("z0 0,0,5,5 at 1,1 open hidden toggle OnOpenShow=two@" +
                  std::to_string(reinterpret_cast<uintptr_t>(reader.Find("panel", "two")) % 100000),
              reader.Log("panel", "one"));
    EXPECT_EQ("z3 0,0,5,5 at 1,1 closed", reader.Log("panel", "two"));
    // Both buttons of the second window share its one DummyPanel.
    Thing* other = reader.Find("window", "Other");
    ASSERT_EQ(1u, other->children.size());
    EXPECT_EQ("DummyPanel", other->children[0]->name);
    EXPECT_EQ(2u, other->children[0]->children.size());
    EXPECT_EQ("background a 0,0,5,5", reader.Log("window", "Other"));
}

// Objects that end up in no window still belong to the theme. They are kept in loosePanels so that
// they can be deleted with it.
TEST(ThemeReaderTest, WhatNoWindowTakesIsLooseAndDeletedWithTheTheme)
{
    RecordingReader reader;
    // A control outside every window, a panel only linked to, and a
    // DummyPanel that a Panel element replaced.
    std::string markup = std::string(kBitmaps) +
                         "<ButtonControl Name=\"stray\"><Position Pos=\"1,1\"/><ControlBitmap Rect=\"0,0,1,1\" "
                         "Name=\"b\"/><Info/></ButtonControl>"
                         "<Window Name=\"MainWindow\">"
                         "<Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,5,5\" Pos=\"0,0\" Bitmap=\"b\" OnCloseShow=\"ghost\">"
                         "</Panel></Window>"
                         "<Window Name=\"Second\"><ButtonControl Name=\"lost\"><Position Pos=\"1,1\"/>"
                         "<ControlBitmap Rect=\"0,0,1,1\" Name=\"b\"/><Info/></ButtonControl>"
                         "<Panel Name=\"q\" ZOrder=\"1\" Rect=\"0,0,5,5\" Pos=\"0,0\" Bitmap=\"b\"></Panel></Window>";
    ASSERT_EQ(0, reader.Load(markup)) << reader.ErrorText();
    // The stray control's DummyPanel stayed open until the first Panel
    // element replaced it.
    Thing* main = reader.Find("window", "MainWindow");
    ASSERT_EQ(1u, main->children.size());
    EXPECT_EQ("p", main->children[0]->name);
    // The control did get a DummyPanel, but no window was open when it was made, and the window
    // that came later does not adopt it.
    EXPECT_EQ(nullptr, reader.Find("control", "stray")->window);
    // That DummyPanel, the ghost and the replaced DummyPanel of "Second" are
    // loose: the theme deletes them with its other objects.
    EXPECT_EQ(3u, reader.Current().loosePanels.size());
    // Only q is left: the Panel element took the place of the DummyPanel that held "lost".
    EXPECT_EQ(1u, reader.Find("window", "Second")->children.size());
}

// A failed load must be invisible from outside: what it made is deleted exactly once, and the
// theme loaded before stays usable.
TEST(ThemeReaderTest, AFailedLoadDeletesWhatItMadeAndKeepsTheCurrentSet)
{
    RecordingReader reader;
    ASSERT_EQ(0, reader.Load(std::string(kBitmaps) + "<Window Name=\"MainWindow\"></Window>"));
    // Taken after the first load, so only the deletions of the failing one are counted below.
    int before = reader.deleted;
    // The text breaks off with the control, its panel and the window still open, so the cleanup
    // has to reach objects that were not yet handed to a finished parent.
    EXPECT_EQ(39, reader.Load(std::string(kBitmaps) +
                              "<Window Name=\"MainWindow\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,5,5\" Pos=\"0,0\" "
                              "Bitmap=\"b\" OnOpenShow=\"later\"><ButtonControl Name=\"x\"><Window Name=\"y\">"));
    // The bitmap, the font, the open window, the open control and the two
    // panels (the open one, only linked, and "later") went.
    EXPECT_EQ(before + 6, reader.deleted);
    // One window and one bitmap, as the first load left them; adding the second load's objects to
    // the set would have made two of each.
    EXPECT_EQ(1u, reader.Current().windows.size());
    EXPECT_EQ(1u, reader.Current().bitmaps.size());
}

}  // namespace

namespace {

// Builds the sentence shown to the user. The second argument receives each text and may replace
// it; here it returns the text unchanged, so tests compare the original wording.
std::string Help(const ThemeReader& reader)
{
    return DescribeThemeError(reader.ErrorHelp(), [](const std::string& text) { return text; });
}

TEST(ThemeReaderTest, AControlOutsideEveryWindowIsNeverShown)
{
    RecordingReader reader;
    // The stray control comes first; the window after it has no Panel
    // element, so its controls go to a DummyPanel of its own.
    std::string button = "<Position Pos=\"1,1\"/><ControlBitmap Rect=\"0,0,1,1\" Name=\"b\"/><Info/></ButtonControl>";
    // One control stands before the first window and one between the two. The last window wraps
    // its button in a Controls element, which must not change where the button goes.
    std::string markup = std::string(kBitmaps) + "<ButtonControl Name=\"stray\">" + button +
                         "<Window Name=\"MainWindow\"><ButtonControl Name=\"Play\">" + button + "</Window>" +
                         "<ButtonControl Name=\"lost\">" + button +
                         "<Window Name=\"Other\"><Controls><ButtonControl Name=\"Stop\">" + button +
                         "</Controls></Window>";
    ASSERT_EQ(0, reader.Load(markup)) << reader.ErrorText();
    for (const char* name : {"MainWindow", "Other"}) {
        Thing* window = reader.Find("window", name);
        ASSERT_EQ(1u, window->children.size()) << name;
        std::vector<std::string> shown;
        for (Thing* control : window->children[0]->children)
            shown.push_back(control->name);
        // The whole list is compared, so a stray button that slipped into a window's panel would
        // fail the test even if the right one is there too. The name is a plain character pointer,
        // and turning "Other" into a std::string makes the comparison go by text and not by
        // address.
        EXPECT_EQ(std::vector<std::string>{name == std::string("Other") ? "Stop" : "Play"}, shown) << name;
    }
    // The DummyPanels of "stray" and "lost"; those of the two windows are in their windows.
    EXPECT_EQ(2u, reader.Current().loosePanels.size());
}

// A file name must be relative and stay below the theme's folder at every step. The same list is
// tried for bitmaps and fonts, since each has its own element.
TEST(ThemeReaderTest, FilesAreReadOnlyFromInsideTheThemeFolder)
{
    // Refused are network paths, paths from the root, drive letters (also c:a.bmp, which is
    // relative to that drive's current folder), Windows device names such as COM1 and nul.bmp, and
    // a path without a file name. Any ".." step is refused, even art/../a.bmp, which would end
    // inside the folder again. Two dots within a name, as in a..b.bmp, are no such step and pass.
    struct Case {
        const char* file;
        const char* path;  // null: refused with "0087" and the name
    } cases[] = {
        {"a.bmp", "C:\\theme\\a.bmp"},
        {"art\\a.bmp", "C:\\theme\\art\\a.bmp"},
        {"art/sub/a.bmp", "C:\\theme\\art\\sub\\a.bmp"},
        {"a..b.bmp", "C:\\theme\\a..b.bmp"},
        {"\\\\server\\share\\a.bmp", nullptr},
        {"//server/share/a.bmp", nullptr},
        {"\\top\\a.bmp", nullptr},
        {"D:\\art\\a.bmp", nullptr},
        {"c:a.bmp", nullptr},
        {"..\\a.bmp", nullptr},
        {"art\\..\\..\\a.bmp", nullptr},
        {"art/../a.bmp", nullptr},
        {"COM1", nullptr},
        {"art\\nul.bmp", nullptr},
        {"art\\", nullptr},
    };
    for (const Case& c : cases) {
        for (const char* element : {"Bitmap", "Font"}) {
            SCOPED_TRACE(std::string(element) + " " + c.file);
            RecordingReader reader;
            // The usual prelude is left out on purpose: its bitmap would be probed too, and the
            // probed list must hold the path of this case alone.
            std::string markup = std::string("<") + element + " Name=\"x\" File=\"" + c.file +
                                 "\"/><Window Name=\"MainWindow\"></Window>";
            if (c.path) {
                ASSERT_EQ(0, reader.Load(markup)) << reader.ErrorText();
                // Exactly one question per file, with the finished path. A bitmap asks through
                // ProbeBitmap and a font through FileSize, and both write to the same list.
                EXPECT_EQ(std::vector<std::string>{c.path}, reader.probed);
            } else {
                EXPECT_EQ(39, reader.Load(markup));
                // The error text is the four-digit code followed by the name as the theme wrote
                // it, not by the path made from it.
                EXPECT_EQ(std::string("0087") + c.file, reader.ErrorText());
                // Refused before anything was asked of the file system.
                EXPECT_TRUE(reader.probed.empty());
                EXPECT_EQ(nullptr, reader.Find(element == std::string("Bitmap") ? "bitmap" : "font", "x"));
                EXPECT_NE(std::string::npos, Help(reader).find("outside the theme's folder")) << Help(reader);
            }
        }
    }
}

// A window of one 64 x 32 panel around the body.
std::string Windowed(const std::string& body)
{
    return "<Window Name=\"MainWindow\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"0,0\" Bitmap=\"b\">" +
           body + "</Panel></Window>";
}

// Every number that decides how much memory or drawing a theme costs has an upper limit, and the
// cases sit on both sides of it where they can. A limit may be on a side, an area or a sum: a
// background of 8000 x 8000 keeps to 16384 a side but has 64000000 pixels, over 16777216, while
// 4096 x 4096 is exactly that many and loads.
TEST(ThemeReaderTest, WhatAThemeSizesIsBounded)
{
    const std::string place = "<Position Pos=\"1,1\"/>";
    const std::string picture = "<ControlBitmap Rect=\"0,0,3,3\" Name=\"b\"/><Info/>";
    // Each panel covers 4096 x 4096, or 16777216 pixels. Four make exactly 67108864 and load; the
    // fifth goes over. They all lie at 0,0, so the window itself stays at its permitted size and
    // only the sum can fail.
    auto wholePanels = [](int n) {
        std::string panels;
        for (int i = 0; i < n; ++i)
            panels += "<Panel Name=\"p" + std::to_string(i) +
                      "\" ZOrder=\"1\" Rect=\"0,0,4096,4096\" Pos=\"0,0\" Bitmap=\"b\"/>";
        return panels;
    };
    // Three of these and the 64 x 32 panel around them leave at most 16775168 of the 67108864
    // pixels, so a fourth cannot fit. What counts is the Rect asked for, although the bitmap b is
    // only 64 x 32.
    auto wholeButtons = [](int n) {
        std::string buttons;
        for (int i = 0; i < n; ++i)
            buttons += "<ButtonControl Name=\"w" + std::to_string(i) +
                       "\"><Position Pos=\"0,0\"/><ControlBitmap Rect=\"0,0,4096,4096\" Name=\"b\"/><Info/>"
                       "</ButtonControl>";
        return buttons;
    };
    std::string manyBitmaps;
    // Makes 257 elements, one over the limit even without the prelude's own bitmap. At 64 x 32
    // each they hold few pixels together, so it is the count that stops them.
    for (int i = 0; i <= 256; ++i)
        manyBitmaps += "<Bitmap Name=\"m" + std::to_string(i) + "\" File=\"m.bmp\"/>";
    // Both edges of a ControlBitmap's Rect are inside it, so 0,0,39,29 has 30 rows: 30 states load
    // and 31 do not. The picture ends where the bitmap does, so 33 states fail against the 32 rows
    // of b although the Rect asks for 100. A Position is measured edge to edge instead: 0 to 16384
    // passes, -5 to 16380 is 16385 and fails.
    struct Case {
        std::string body;   // after the prelude, as the whole file
        // Otherwise a four-digit code and then the value or name at fault. Values appear as
        // written, so 99999999999, too large for 32 bits, is reported in full.
        std::string error;  // "" loads
        const char* says;   // a piece of the sentence for the user
    } cases[] = {
        // Counts that size the controls' tables.
        {Windowed("<MultiStateControl Name=\"m\" NumStates=\"2147483647\">"), "00822147483647",
         "NumStates \"2147483647\" is not a number from 1 to 1024"},
        {Windowed("<MultiStateControl Name=\"m\" NumStates=\"1025\">"), "00821025", "from 1 to 1024"},
        {Windowed("<PixSliderControl Name=\"p\" NumStates=\"99999999999\">"), "008299999999999", "NumStates"},
        {Windowed("<SliderControl Name=\"s\" ThumbStates=\"100000000\">"), "0082100000000", "ThumbStates"},
        {Windowed("<DialControl Name=\"d\" NumFrames=\"16385\" PixelsPerFrame=\"1\">"), "008216385", "NumFrames"},
        {Windowed("<DialControl Name=\"d\" NumFrames=\"2\" PixelsPerFrame=\"2147483647\">"), "00822147483647",
         "PixelsPerFrame"},
        {Windowed("<ButtonControl Name=\"a\"><ControlStateBitmap Rect=\"0,0,1,1\" Name=\"b\" State=\"Normal\" "
                  "StateNum=\"1024\"/>"),
         "00821024", "StateNum \"1024\" is not a number from 0 to 1023"},
        {Windowed("<SliderControl Name=\"s\"><SliderTroughBitmap Rect=\"0,0,1,1\" Name=\"b\" NumFrames=\"99999\"/>"),
         "008299999", "NumFrames"},
        {Windowed("<SliderControl Name=\"s\"><SliderTroughBitmap Rect=\"0,0,1,1\" Name=\"b\" NumFrames=\"2\" "
                  "DeltaBetweenFrames=\"-20000\"/>"),
         "0082-20000", "DeltaBetweenFrames"},
        {Windowed("<SliderControl Name=\"s\" Notch=\"101\">"), "0082101", "Notch"},
        // More state rows than the picture has.
        {Windowed("<MultiStateControl Name=\"m\" NumStates=\"31\">" + place +
                  "<ControlBitmap Rect=\"0,0,39,29\" Name=\"b\"/><Info/></MultiStateControl>"),
         "008231", "more state rows than the control's bitmap holds (30 pixels)"},
        {Windowed("<MultiStateControl Name=\"m\" NumStates=\"30\">" + place +
                  "<ControlBitmap Rect=\"0,0,39,29\" Name=\"b\"/><Info/></MultiStateControl>"),
         "", ""},
        {Windowed("<PixSliderControl Name=\"p\" NumStates=\"33\">" + place +
                  "<ControlBitmap Rect=\"0,0,39,99\" Name=\"b\"/><Info/></PixSliderControl>"),
         "008233", "(32 pixels)"},
        {Windowed("<SliderControl Name=\"s\" ThumbStates=\"41\"><Position Rect=\"0,0,9,9\"/>"
                  "<ControlBitmap Rect=\"0,0,39,29\" Name=\"b\" Style=\"Vert\"/><Info/></SliderControl>"),
         "008241", "ThumbStates 41"},
        // Rectangles and positions.
        {Windowed("<PixSliderControl Name=\"p\" NumStates=\"2\"><Position Rect=\"0,0,2147483647,2147483647\"/>"),
         "00460,0,2147483647,2147483647", "at most 16384 pixels a side"},
        {Windowed("<ButtonControl Name=\"a\"><Position Rect=\"-5,0,16380,9\"/>"), "0046-5,0,16380,9", "Rect"},
        {Windowed("<ButtonControl Name=\"a\"><Position Rect=\"0,0,16384,9\"/>" + picture +
                  "</ButtonControl>"),
         "", ""},
        {Windowed("<ButtonControl Name=\"a\"><Position Pos=\"40000,1\"/>"), "004740000,1", "Pos"},
        {Windowed("<ButtonControl Name=\"a\"><ControlBitmap Rect=\"0,0,99999,1\" Name=\"b\"/>"), "00510,0,99999,1",
         "Rect"},
        {Windowed("<ButtonControl Name=\"a\"><ControlStateBitmap Rect=\"0,-40000,1,1\" Name=\"b\" State=\"Normal\"/>"),
         "00670,-40000,1,1", "Rect"},
        {Windowed("<SliderControl Name=\"s\"><SliderTroughBitmap Rect=\"0,0,1,70000\" Name=\"b\" NumFrames=\"1\"/>"),
         "00570,0,1,70000", "Rect"},
        {Windowed("<PixSliderControl Name=\"p\" NumStates=\"2\"><ActivationBitmap Rect=\"0,0,2147483647,1\" "
                  "Name=\"b\"/>"),
         "00620,0,2147483647,1", "Rect"},
        {"<Window Name=\"MainWindow\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,20000,10\" Pos=\"0,0\" Bitmap=\"b\"/>",
         ThemeReader::kGeneric, "at most 16384 pixels a side"},
        {"<Window Name=\"MainWindow\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,10,10\" Pos=\"0,-99999\" "
         "Bitmap=\"b\"/>",
         ThemeReader::kGeneric, "Pos \"0,-99999\""},
        {"<Window Name=\"MainWindow\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,10,10\" Pos=\"0,0\" Bitmap=\"b\" "
         "TogglePos=\"0,99999\"/>",
         "00020,99999", "TogglePos"},
        {"<Window Name=\"MainWindow\"><DockPosition Pos=\"99999,0\"/>", "004299999,0", "Pos"},
        // Windows: the size their panels (at either place) or background give them.
        {"<Window Name=\"MainWindow\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"0,0\" Bitmap=\"b\"/>"
         "<Panel Name=\"q\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"12000,12000\" Bitmap=\"b\"/></Window>",
         "0085MainWindow", "would be 12064 x 12032 pixels"},
        {"<Window Name=\"MainWindow\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"0,0\" Bitmap=\"b\" "
         "TogglePos=\"16380,0\"/></Window>",
         "0085MainWindow", "16384 pixels a side"},
        {"<Window Name=\"MainWindow\"><BackgroundBitmap Name=\"b\" Rect=\"0,0,8000,8000\"/></Window>",
         "0085MainWindow", "16777216 pixels in all"},
        {"<Window Name=\"MainWindow\"><BackgroundBitmap Name=\"b\" Rect=\"0,0,4096,4096\"/></Window>", "", ""},
        // Bitmap and font files.
        {"<Bitmap Name=\"w\" File=\"wide.bmp\"/>", "0088wide.bmp", "is 20000 x 10 pixels"},
        {"<Bitmap Name=\"s\" File=\"square.bmp\"/>", "0088square.bmp", "16777216 pixels in all"},
        {"<Bitmap Name=\"1\" File=\"full.bmp\"/><Bitmap Name=\"2\" File=\"full.bmp\"/><Bitmap Name=\"3\" "
         "File=\"full.bmp\"/>",
         "0088full.bmp", "more than 16777216 pixels"},
        {"<Font Name=\"big\" File=\"big.ttf\"/>", "0088big.ttf", "holds 1395864371 bytes"},
        {"<Font Name=\"f\" File=\"f.ttf\"/><Window Name=\"MainWindow\"></Window>", "", ""},
        {"<Font Name=\"1\" File=\"thirty.ttf\"/><Font Name=\"2\" File=\"thirty.ttf\"/><Font Name=\"3\" "
         "File=\"thirty.ttf\"/>",
         "0088thirty.ttf", "fonts would hold more than 67108864 bytes"},
        // Elements that each make an object.
        {manyBitmaps, "0086Bitmap", "at most 256 Bitmap elements"},
        // Counts times areas: every panel's part and control picture is
        // composed before the window shows; four whole windows' worth at most.
        {"<Window Name=\"MainWindow\">" + wholePanels(4) + "</Window>", "", ""},
        {"<Window Name=\"MainWindow\">" + wholePanels(5), "0092Panel", "more than 67108864 pixels in all (at this Panel)"},
        {Windowed(wholeButtons(3)), "", ""},
        {Windowed(wholeButtons(4)), "0092ControlBitmap", "more than 67108864 pixels"},
        {Windowed(wholeButtons(3) + "<ButtonControl Name=\"s\"><ControlStateBitmap Rect=\"0,0,4096,4096\" Name=\"b\" "
                  "State=\"Normal\"/>"),
         "0092ControlStateBitmap", "more than 67108864 pixels"},
    };
    for (const Case& c : cases) {
        // Some bodies run to hundreds of elements, so the trace shows only their beginning.
        SCOPED_TRACE(c.body.substr(0, 200));
        RecordingReader reader;
        // Chosen so that each breaks a single limit: 20000 x 10 is too long on one side but small
        // in area, and 5000 x 5000 is short enough on each side but has 25000000 pixels. The 4096
        // x 4096 picture is allowed by itself and fails only in the sum.
        reader.bitmapSizes["wide"] = SkinPoint{20000, 10};
        reader.bitmapSizes["square"] = SkinPoint{5000, 5000};
        reader.bitmapSizes["full"] = SkinPoint{4096, 4096};
        reader.fileSizes["big.ttf"] = 1395864371;
        // 31457280 bytes. Two such fonts come to 62914560 and fit under 67108864; the third brings
        // 94371840.
        reader.fileSizes["thirty.ttf"] = 30 << 20;
        std::string markup = std::string(kBitmaps) + c.body + (c.error.empty() ? "" : "\n");
        if (c.error.empty()) {
            EXPECT_EQ(0, reader.Load(markup)) << reader.ErrorText();
            continue;
        }
        // The result is 39 whatever the reason; only the error text and the help tell the cases
        // apart.
        EXPECT_EQ(39, reader.Load(markup));
        EXPECT_EQ(c.error, reader.ErrorText());
        EXPECT_NE(std::string::npos, Help(reader).find(c.says)) << Help(reader);
        // Finding the text at position 0 means the message starts with it. The newline added after
        // a failing body must not move the reported line on to 2.
        EXPECT_EQ(0u, Help(reader).find("Line 1, ")) << Help(reader);
    }
}

// Checks the wording itself: which line, which element, and what is wrong with it in terms of the
// attribute the theme's author wrote.
TEST(ThemeReaderTest, TheUserIsToldTheElementTheLineAndWhatIsWrong)
{
    struct Case {
        const char* markup;
        const char* said;
    } cases[] = {
        {"<Window Name=\"MainWindow\">\n<ButtonControl Name=\"a\"><Position Rect=\"1,2,3\"/>\n",
         "Line 2, Position: Rect \"1,2,3\" is not a rectangle (left, top, right, bottom) within -32767 to 32767 "
         "and at most 16384 pixels a side."},
        {"<Window Name=\"MainWindow\">\n\n<ButtonControl Name=\"a\"><Info/></ButtonControl>\n",
         "Line 3, </ButtonControl>: The control has no Position."},
        {"<Window Name=\"MainWindow\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,5,5\" Pos=\"0,0\" Bitmap=\"nope\"/>\n",
         "Line 1, Panel: No Bitmap element named \"nope\" comes before it."},
        {"\n<Version Version=\"2.0\"/>\n", "Line 2, Version: Version \"2.0\" is not 1.0, the only version this "
                                          "player reads."},
        {"<Window Name=\"MainWindow\" >\n",
         "Line 1: A tag cannot be read: each attribute is a name, \"=\" and a value in double quotes, with no blank "
         "between the last value and \">\"."},
        {"<Window Name=\"MainWindow\">\n<ButtonControl Name=\"a\"><ControlStateBitmap Rect=\"0,0,1,1\" Name=\"b\" "
         "State=\"pressed\"/>\n",
         "Line 2, ControlStateBitmap: State \"pressed\" is not one of Normal, MouseOver, Pressed, Disabled, "
         "DisabledMouseOver, Dragging, Hidden and HiddenMouseOver."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        RecordingReader reader;
        EXPECT_EQ(39, reader.Load(std::string(kBitmaps) + c.markup));
        // Compares only the beginning, so the message may go on after the expected sentence. The
        // length cases below ask for the whole text.
        EXPECT_EQ(0u, Help(reader).find(c.said)) << Help(reader);
    }
    // Past a length limit the words say which and the limit, not how a tag
    // is written.
    const std::string longValue(300, 'v');
    std::string longAttributes;
    // Each attribute is 6 characters with its blank, so 200 of them make 1200, over the 1024 a tag
    // may have. Every name and value stays short, so no other length limit is reached first.
    for (int i = 0; i < 200; ++i)
        longAttributes += " x=\"1\"";
    struct {
        std::string markup;
        const char* said;
    } tooLong[] = {
        {"<Window Name=\"" + longValue + "\">\n",
         "Line 1: The value of Name is 300 characters long; a value may have at most 254."},
        {"<Window " + std::string(300, 'n') + "=\"1\">\n",
         "Line 1: A name is longer than the 254 characters a name may have."},
        {"<Window Name=\"a\"" + longAttributes + ">\n",
         "Line 1: The tag is longer than the 1024 characters a tag may have."},
    };
    for (const auto& c : tooLong) {
        SCOPED_TRACE(c.markup.substr(0, 40));
        RecordingReader reader;
        EXPECT_EQ(39, reader.Load(std::string(kBitmaps) + c.markup));
        // The error text is the same for all three limits; the reason and the length are found
        // only in the help.
        EXPECT_EQ("Data format error.", reader.ErrorText());
        EXPECT_EQ(c.said, Help(reader));
    }
}

}  // namespace

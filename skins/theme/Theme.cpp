/*
 * Loads a theme from a folder or an archive, puts its window on screen and makes the objects that
 * the markup describes. LoadTheme stops the control timer and calls Load, which parses the markup
 * in place or first unpacks an archive into a temporary folder. The parse fills the set "fresh";
 * Switch then makes it "current", moves the host window over to it and deletes the old set last. A
 * load refused before that point is discarded, and the theme on screen stays. The short methods at
 * the end create, link and delete the bitmaps, fonts, windows, panels and controls.
 */
#include "theme/Theme.h"

#include "TarArchive.h"
#include "ThemeLimits.h"
#include "ZipFormat.h"
#include "controls/ButtonControl.h"
#include "ThemeArchiveLimits.h"
#include "gfx/Win32Bitmap.h"
#include "gfx/Win32Font.h"
#include "store/ThemeStore.h"
#include "theme/ThemeMessageBox.h"
#include "window/Win32Window.h"
#include "window/WindowSurface.h"

#include "EngineContext.h"
#include "TempNames.h"
#include "audrel.h"

#include <windows.h>

#include <memory>
#include <new>

namespace {

const char kCaption[] = "KOVA";
const char kNotFound[] = "Player config file not found!";

// The comparison with INVALID_FILE_ATTRIBUTES is needed because that value has every bit set, the
// directory bit included. A path that does not exist is therefore no folder and is tried as an
// archive.
bool IsFolder(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Falls back to the given text when there is no language object or it has no translation, so a
// message is never lost. The text itself must not be null.
std::string Translate(const char* text)
{
    CLang* lang = GetLangPointer();
    const char* translated = lang ? lang->GetText(text) : nullptr;
    return translated ? translated : text;
}

// Why the theme archive did not unpack: the entry it refused and the reason
// the unpacking gave, where it gave one.
std::string WhyNotUnpacked(const TarArchive& archive, const std::string& path)
{
    const TarRefusedList& refused = archive.RefusedMembers();
    // Misplaced files are reported ahead of refused members. The last message, about a damaged
    // file, is left for the case where the archive gave no reason of its own.
    if (!archive.MisplacedMarkup().empty())
        return FillIn(Translate("The theme file %1 holds its files in the folder \"%2\" beside other files and "
                                "folders: a theme's files must be at the top of the archive, or in its one top "
                                "folder; the default theme is shown instead."),
                      {path, TarNameForDisplay(archive.MisplacedMarkup())});
    // Several members may have been refused; the message names the first of them, in archive
    // order.
    if (!refused.listed.empty())
        return FillIn(Translate("The theme file %1 cannot be unpacked: it holds \"%2\", %3; the default theme is "
                                "shown instead."),
                      {path, refused.listed.front().name, Translate(TarRefusalText(refused.listed.front().why))});
    return FillIn(Translate("The theme file %1 is damaged, or is not a ZIP or tar.gz archive; the default theme is "
                            "shown instead."),
                  {path});
}

}  // namespace

// The host is one window that lasts as long as the Theme. The windows a theme defines are made by
// MakeWindow and shown by passing them to the host's ChangeWindow.
Theme::Theme(EngineContext* engineContext)
    : context(engineContext),
      store(new ThemeStore(engineContext)),
      host(new Win32Window(this, "KOVAWindow")),
      player(engineContext ? engineContext->currentPlayer : nullptr)
{
    host->SetBorrowed(true);
}

// The host is deleted before the current set, since it may still be showing objects of that set.
Theme::~Theme()
{
    DiscardLoad();
    delete store;
    delete host;
    DeleteSet(current);
}

// The caller owns the result; ParseArchive puts it into a unique_ptr at once.
TarArchive* Theme::NewArchive() { return new TarArchive(); }

// --- loading --------------------------------------------------------------------

int Theme::LoadTheme(const std::string& path, const std::string& windowName)
{
    // No control may tick while its objects are being replaced.
    host->SetTimerEnabled(false);
    // ParseArchive sets this once the default theme was unpacked in place of the one asked for. It
    // changes the result to LoadedDefault at the end, but just for a load that succeeded; a
    // failure keeps its own code.
    bool fellBack = false;
    int result;
    try {
        result = Load(path, windowName, fellBack);
    } catch (...) {
        // Every size a theme asks for is bounded, but the memory of the
        // process may run out anyway: the load fails, the program goes on
        // with the theme it shows.
        try {
            // Discarding may throw as well when memory is short. Such an exception is dropped,
            // because leaving the method here would skip the line that turns the timer on again.
            DiscardLoad();
        } catch (...) {
        }
        SetErrorText("0090");
        result = ParseFailed;
    }
    host->SetTimerEnabled(true);
    return result == ParseOk && fellBack ? LoadedDefault : result;
}

int Theme::Load(const std::string& path, const std::string& windowName, bool& fellBack)
{
    BeginLoad();
    int result;
    // A folder is read where it lies, and nothing in it is copied or removed. Anything else goes
    // through the temporary folder.
    if (IsFolder(path)) {
        SetThemeDir(path);
        result = ParseMarkup();
    } else {
        result = ParseArchive(path, fellBack);
    }
    // Switch discards the new set by itself when it finds no window, so the load is dropped here
    // for a failed parse alone.
    if (result == ParseOk)
        result = Switch(windowName);
    else
        DiscardLoad();
    return result;
}

int Theme::ParseMarkup()
{
    // themeDir has to be set by SetThemeDir before this, as both callers do.
    std::string path = themeDir + "stfile.txt";
    int64_t size = FileSize(path);
    // The size is tested before the file is read, so an oversized one costs no memory. A missing
    // file has size -1 and goes on to ParseFile; the cast keeps the comparison signed, as an
    // unsigned one would take -1 for a huge size. A file of exactly the maximum passes.
    if (size > int64_t(theme_limits::kMaxMarkupBytes)) {
        SetErrorText("0088stfile.txt", "The theme file stfile.txt holds %1 bytes; it may hold at most %2.",
                     {std::to_string(size), std::to_string(theme_limits::kMaxMarkupBytes)});
        return ParseFailed;
    }
    return ParseFile(path);
}

// Picks the message for the limit that was passed: ratio, number of files, free disk space, then
// total size. The last two compare the same byte count, so LimitedByFreeSpace decides whether the
// disk or the fixed bound is named. Where no member is known, a text without its placeholder is
// used. The byte totals read "at least" because unpacking stopped at the limit.
void Theme::RefuseArchive(const TarArchive& archive)
{
    const UnpackTotals& held = archive.Totals();
    const UnpackLimits& allowed = archive.Allowed();
    // The member at which the bound was passed, as the archive names it.
    const std::string member = TarNameForDisplay(archive.LimitMember());
    if (archive.RefusedForRatio())
        SetErrorText("0089",
                     "The theme archive's member \"%1\" unpacks to %2 bytes from %3: more than %4 times its "
                     "packed size, which a theme archive's member may not unpack to.",
                     {member, std::to_string(held.bytes), std::to_string(archive.PackedBytes()),
                      std::to_string(kZipMaxRatio)});
    else if (held.entries > allowed.maxEntries)
        SetErrorText("0089",
                     member.empty() ? "The theme archive holds more than %1 files; a theme may hold at most %1."
                                    : "The theme archive holds more than %1 files; a theme may hold at most %1. "
                                      "The first file past the limit is \"%2\".",
                     {std::to_string(allowed.maxEntries), member});
    else if (archive.LimitedByFreeSpace())
        SetErrorText("0089",
                     member.empty() ? "The theme archive unpacks to at least %1 bytes; only %2 bytes may be used on "
                                      "the disk of the temporary folder, which must keep some free space."
                                    : "The theme archive unpacks to at least %1 bytes; only %2 bytes may be used on "
                                      "the disk of the temporary folder, which must keep some free space. The "
                                      "limit is passed at the member \"%3\".",
                     {std::to_string(held.bytes), std::to_string(allowed.maxBytes), member});
    else
        SetErrorText("0089",
                     member.empty() ? "The theme archive unpacks to at least %1 bytes; a theme may unpack to at "
                                      "most %2."
                                    : "The theme archive unpacks to at least %1 bytes; a theme may unpack to at "
                                      "most %2. The limit is passed at the member \"%3\".",
                     {std::to_string(held.bytes), std::to_string(allowed.maxBytes), member});
}

// Returns LoadFailed when there is no temporary folder or not even the default theme unpacks, and
// ParseFailed when the archive passes a limit. Otherwise the result is that of the markup. The
// temporary folder is removed on return, so whatever the theme needs from its files must have been
// read by then.
int Theme::ParseArchive(const std::string& path, bool& fellBack)
{
    ThemeMessageBox box(context);
    // One of the program's temporary names: what a load cut short by the
    // end of the program leaves is cleared at the next start.
    std::string folder = KovaMakeTempFolder();
    if (folder.empty()) {
        box.Show("Create file error!", kCaption, 0);
        return LoadFailed;
    }
    SetThemeDir(folder);
    std::unique_ptr<TarArchive> archive(NewArchive());
    // Whichever way the load leaves, a memory shortage thrown through it
    // included, what it unpacked goes with it.
    struct Unpacked {
        // Both members are references, so this object must be declared after the archive and the
        // folder name: locals are destroyed in reverse order, and its destructor still uses them.
        TarArchive& archive;
        const std::string& folder;
        ~Unpacked()
        {
            // The destructor may run while another exception is on its way, and one leaving it
            // would end the program.
            try {
                archive.RemoveTree(folder);
            } catch (...) {
                // Even the names ran out of memory: the next start clears
                // the folder by its temporary name.
            }
            // Stands outside the try so that it runs even after RemoveTree threw. It removes the
            // folder only if that is empty.
            RemoveDirectoryA(folder.c_str());
        }
    } unpackedFiles{*archive, folder};
    int unpacked = archive->ExtractThemeData(path, folder);
    if (unpacked == kTarNoRoom) {
        // Too big a theme is refused like a broken one: the theme on screen
        // stays, and nothing of it was left in the temporary folder.
        RefuseArchive(*archive);
        return ParseFailed;
    }
    if (unpacked != 0) {
        // An empty path shows no message and goes straight to the default theme. A path that
        // cannot be opened is reported as not found, and any other failure with the reason from
        // WhyNotUnpacked.
        if (unpacked == kTarCannotOpen && !path.empty())
            box.Show(kNotFound, kCaption, 0);
        else if (unpacked != kTarCannotOpen)
            box.Show(Translate(kGeneric) + "\n" + WhyNotUnpacked(*archive, path), kCaption, 0);
        std::string fallback;
        store->DefaultThemePath(fallback);
        // The default theme goes into the same folder, so themeDir stays right and the cleanup
        // above covers it too.
        if (archive->ExtractThemeData(fallback, folder) != 0) {
            SetErrorText(kNotFound, "Neither this theme nor the default theme %1 could be unpacked.", {fallback});
            return LoadFailed;
        }
        // A theme that cannot be opened is given up for good; one that did not
        // unpack stays named, as the next try may succeed.
        if (unpacked == kTarCannotOpen)
            store->UseTheme(fallback);
        // Set only after the default theme has unpacked; its markup may still fail below, and then
        // LoadTheme returns that failure.
        fellBack = true;
    }
    return ParseMarkup();
}

int Theme::Switch(const std::string& windowName)
{
    // The window is chosen before the sets are exchanged, so a theme without a usable window
    // leaves the current set untouched.
    Window* chosen = ChooseWindow(fresh, windowName);
    if (!chosen) {
        // Nothing to show: the theme on screen stays.
        SetErrorText(NoWindowKey() + windowName, "The theme has no window named \"%1\" and none named \"MainWindow\".",
                     {windowName});
        DiscardLoad();
        return ParseFailed;
    }
    // From here on "current" is the new set, and the old one is held by this local until the host
    // has let go of it.
    ObjectSet old = TakeNewSet();
    std::vector<Win32Bitmap*> bitmaps;
    // The cast holds because MakeBitmap creates nothing but Win32Bitmap objects. The pictures are
    // quantised before the window changes, so the host does not show them unprepared.
    for (const NamedBitmap& b : current.bitmaps)
        bitmaps.push_back(static_cast<Win32Bitmap*>(b.bitmap));
    host->Quantise(bitmaps);
    host->ChangeWindow(*chosen);
    // Only now does nothing show the old objects.
    DeleteSet(old);
    // Lets Run go ahead. A later load that is refused leaves it set, as the earlier theme is still
    // there to show.
    loaded = true;
    return ParseOk;
}

// Looks in the set already shown and loads nothing. When ChooseWindow finds no window, the host
// keeps the one it has and the caller gets 30, the same code Run gives before a theme is loaded.
int Theme::SelectWindow(const std::string& name)
{
    Window* chosen = ChooseWindow(current, name);
    if (!chosen)
        return 30;
    return host->ChangeWindow(*chosen);
}

int Theme::Run(SkinPoint& position)
{
    if (!loaded)
        return 30;
    // Done before the host runs, as the window is made inside that call.
    ApplyWindowSettings();
    try {
        return host->Run(position);
    } catch (...) {
        // The window could not be made (its pictures took more memory than
        // there was): the caller sees a failure, the program goes on.
        return 8;
    }
}

int Theme::Close() { return host ? host->Close() : 0; }

// --- the objects ----------------------------------------------------------------

int Theme::ProbeBitmap(const std::string& path, int32_t& width, int32_t& height, std::string& message)
{
    return Win32Bitmap::ProbeFile(path, width, height, message);
}

// Returns -1 when the attributes cannot be read, so a missing file differs from an empty one. The
// high half is widened before the shift, since shifting a 32-bit value by 32 is undefined: high 1
// and low 0 give 4294967296.
int64_t Theme::FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Returns null on failure, with the loader's code and text filled in; on success the code is 0 and
// the message is left alone. The caller owns the bitmap and frees it through DeleteBitmap. A null
// transColor means that none is set.
Bitmap* Theme::MakeBitmap(const std::string& name, const SkinColor* transColor, const std::string& path, int& code,
                          std::string& message)
{
    Win32Bitmap* bitmap = new Win32Bitmap(name);
    if (transColor)
        bitmap->SetTransColor(*transColor);
    code = bitmap->LoadBitmapFromDisk(path);
    if (code != 0) {
        // The text must be fetched before the delete, as it comes from the bitmap itself.
        bitmap->GetErrorText(message);
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

Font* Theme::MakeFont(const std::string& name, const std::string& faces, const std::string& path,
                      std::string& problem)
{
    // The unique_ptr frees the font when FileProblem reports something. With an empty problem,
    // ownership passes to the caller.
    std::unique_ptr<Win32Font> font(new Win32Font(name, faces, path, defaultFontFace));
    problem = font->FileProblem();
    return problem.empty() ? font.release() : nullptr;
}

Window* Theme::MakeWindow(const std::string& name) { return new Win32Window(this, name); }

void Theme::SetBackground(Window* window, Bitmap* bitmap, const SkinRect& rect)
{
    window->GetSurface()->SetBackground(bitmap);
    window->GetSurface()->SetBackgroundRect(rect);
}

void Theme::SetDockPosition(Window* window, const SkinPoint& pos) { window->SetPosition(pos); }

Panel* Theme::MakePanel(const std::string& name, Window* window)
{
    Panel* panel = new Panel(name);
    // The window may be null here, and the panel then starts without one; SetupPanel passes its
    // window on without that test.
    if (window)
        panel->SetWindow(window);
    return panel;
}

void Theme::SetupPanel(Panel* panel, const PanelSpec& spec, Window* window)
{
    panel->SetBitmap(spec.bitmap);
    panel->SetZOrder(spec.zOrder);
    panel->SetRect(spec.rect);
    panel->SetPos(spec.pos);
    panel->SetWindow(window);
    panel->SetOpen(spec.open);
    panel->SetHidden(spec.hidden);
    // Without a toggle position in the spec the panel keeps what it has, rather than taking over
    // an unset value.
    if (spec.hasTogglePos)
        panel->SetTogglePos(spec.togglePos);
}

void Theme::LinkPanel(Panel* panel, PanelLink link, Panel* target)
{
    // There is no default case, so a link value without a case here would be ignored. A new
    // PanelLink needs its own line.
    switch (link) {
    case PanelLink::OnCloseHide:
        panel->SetOnCloseHide(target);
        break;
    case PanelLink::OnCloseShow:
        panel->SetOnCloseShow(target);
        break;
    case PanelLink::OnOpenHide:
        panel->SetOnOpenHide(target);
        break;
    case PanelLink::OnOpenShow:
        panel->SetOnOpenShow(target);
        break;
    }
}

void Theme::AddPanel(Window* window, Panel* panel) { window->AddPanel(panel); }

void Theme::SetControlRect(Control* control, const SkinRect& rect) { control->SetRect(rect); }
void Theme::SetControlPos(Control* control, const SkinPoint& pos) { control->SetPos(pos); }

void Theme::SetControlBitmap(Control* control, Bitmap* bitmap, const SkinRect& rect, bool horizontal)
{
    control->SetBitmap(bitmap, rect, horizontal);
}

void Theme::SetControlStateBitmap(Control* control, Bitmap* bitmap, const SkinRect& rect, int32_t state,
                                  int32_t stateNum)
{
    // The number is cast without a range test, so the caller has to pass the value of an existing
    // ControlState.
    control->SetStateBitmap(bitmap, rect, static_cast<ControlState>(state), stateNum);
}

void Theme::SetControlDesc(Control* control, const std::string& text) { control->SetDesc(text); }
void Theme::SetControlTip(Control* control, const std::string& text) { control->SetTip(text); }

// The reader calls the kind-specific setters only on a control of that kind.
void Theme::SetTargetWindow(Control* control, const std::string& window)
{
    static_cast<ButtonControl*>(control)->SetTargetWindow(window);
}

void Theme::SetTogglePanel(Control* control, Panel* panel)
{
    // Relies on the rule stated above SetTargetWindow: on a control of another kind this cast
    // would be undefined behaviour.
    static_cast<ButtonControl*>(control)->SetTogglePanel(panel);
}

void Theme::AddControl(Panel* panel, Control* control) { panel->AddControl(control); }

// The objects were created as Win32Bitmap, Win32Font and Win32Window but are deleted through their
// base types, which therefore need virtual destructors.
void Theme::DeleteBitmap(Bitmap* bitmap) { delete bitmap; }
void Theme::DeleteFont(Font* font) { delete font; }
void Theme::DeleteWindow(Window* window) { delete window; }

void Theme::DeletePanel(Panel* panel)
{
    // Has to come before the delete, since the controls are reached through the panel.
    panel->DeleteControls();
    delete panel;
}

void Theme::DeleteControl(Control* control) { delete control; }

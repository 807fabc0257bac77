#include "player/MainScreen.h"

#include "store/ThemeStore.h"
#include "theme/ThemeErrors.h"
#include "theme/ThemeMessageBox.h"
#include "window/Win32Window.h"

#include "EngineContext.h"
#include "MediaFiles.h"
#include "MediaUrl.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "PlayListItem.h"
#include "PlayListManager.h"
#include "PropertyStore.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "TempNames.h"
#include "Thread.h"
#include "UnitRegistration.h"
#include "WaveDisplay.h"
#include "audrel.h"

#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

const char kCaption[] = "KOVA";
const char kDefaultTheme[] = "Kova.dat";
const char kRelayClass[] = "KovaPlayerRelay";
const UINT kRunHandedOver = WM_APP + 0x51;

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool Exists(const std::string& path) { return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace

const char MainScreen::kPlayerWindowSetting[] = "PlayerWindow";
HeadlineReader::DocumentSource MainScreen::headlineDocuments;

// --- construction -----------------------------------------------------------------

MainScreen::MainScreen(EngineContext* context, FirstLoad firstLoad) : Theme(context), engine(context)
{
    equalizer = new Equalizer(context);
    equalizer->Load();
    lang = GetLangPointer();
    windowName = ReadString(kPlayerWindowSetting, 255);
    if (windowName.empty())
        windowName = "MainWindow";
    if (firstLoad == FirstLoad::OnWindowThread) {
        firstThemeLoaded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (firstThemeLoaded) {
            firstThemePending = true;
            return;
        }
    }
    LoadThemeFromSettings();
}

MainScreen::~MainScreen()
{
    Close();
    delete headlineReader;
    if (waveDisplay) {
        // No output may still draw into it once it is gone.
        if (Player* p = dynamic_cast<Player*>(player))
            p->SetWaveDisplay(nullptr);
        delete waveDisplay;
    }
    equalizer->Save();
    delete equalizer;
    if (firstThemeLoaded)
        CloseHandle(firstThemeLoaded);
}

void* NewMainScreen(EngineContext* context)
{
    // Built on the engine's thread, which start-up waits for: the theme loads
    // on the window thread, beside the rest of start-up.
    try {
        return static_cast<UiUnit*>(new MainScreen(context, MainScreen::FirstLoad::OnWindowThread));
    } catch (...) {
        return nullptr;
    }
}

bool RegisterMainScreen() { return SetUnitFactory(UnitName::kMainScreen, NewMainScreen); }

// --- settings and small helpers ----------------------------------------------------

std::string MainScreen::ReadString(const char* name, size_t limit)
{
    if (!engine || !engine->settings)
        return std::string();
    std::vector<char> text(limit + 1, '\0');
    uint32_t size = static_cast<uint32_t>(text.size());
    if (engine->settings->GetString(name, text.data(), &size) != 0)
        return std::string();
    return std::string(text.data());
}

std::string MainScreen::ThemePath(const std::string& datdir)
{
    if (Exists(datdir))
        return datdir;
    return ReadString(SettingName::kHome, 260) + "\\layout\\" + datdir;
}

std::string MainScreen::Lang(const char* key)
{
    const char* text = lang ? lang->GetText(key) : nullptr;
    return text ? text : key;
}

std::string MainScreen::LoadErrorText()
{
    ThemeErrorHelp help = ErrorHelp();
    std::string line;
    // A failure of the whole theme (its archive, its default) has no line of
    // the file: the one of an earlier parse would mislead.
    if (help.line > 0)
        GetErrorLine(line);
    // The line stands once, in front of the format's key; the words after
    // it name the element.
    help.line = 0;
    return Lang("Error!") + Lang(line.c_str()) + m_errorText + "\n" +
           DescribeThemeError(help, [this](const std::string& text) { return Lang(text.c_str()); });
}

void MainScreen::Post(PlayerEvent* event)
{
    if (player && event)
        player->AcceptEvent(event);
    else
        delete event;
}

void MainScreen::Post(int code) { Post(new (std::nothrow) PlayerEvent(code)); }

int MainScreen::PlaylistCount() { return engine && engine->playlist ? engine->playlist->CountItems() : 0; }

void MainScreen::Enable(const char* name, bool on)
{
    bool value = on;
    host->ControlEnable(name, true, value);
}

void MainScreen::SetInt(const char* name, int32_t value) { host->ControlIntValue(name, true, value); }

int32_t MainScreen::GetInt(const std::string& name)
{
    int32_t value = 0;
    host->ControlIntValue(name, false, value);
    return value;
}

void MainScreen::SetText(const char* name, const std::string& text)
{
    std::string value = text;
    host->ControlStringValue(name, true, value);
}

bool MainScreen::Has(const char* name) { return host->HasControl(name); }

void MainScreen::SetTitle(const std::string& text) { host->SetTitle(text); }

int MainScreen::Ask(const std::string& text, int kind)
{
    ThemeMessageBox box(engine);
    return box.Show(text, kCaption, kind);
}

void MainScreen::OpenAddress(const std::string& url)
{
    HWND owner = nullptr;
    int32_t handle = 0;
    if (engine && engine->properties && engine->properties->GetIntProperty("MainWindow", &handle) == 0)
        owner = reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
    ShellExecuteA(owner, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// --- the theme ----------------------------------------------------------------------

void MainScreen::LoadThemeFromSettings()
{
    std::string datdir = ReadString(SettingName::kDatdir, 255);
    if (datdir.empty())
        datdir = kDefaultTheme;
    language = ReadString("Working_language", 32);
    themeName = datdir;
    int result = LoadTheme(ThemePath(datdir), windowName);
    if (result == LoadedDefault) {
        // The loader fell back to the default theme and said so itself.
        datdir = kDefaultTheme;
    } else if (result != 0) {
        std::string message = LoadErrorText();
        bool retried = false, recovered = false;
        if (!EqualNoCase(datdir, kDefaultTheme)) {
            datdir = kDefaultTheme;
            retried = true;
            recovered = LoadTheme(ReadString(SettingName::kHome, 260) + "\\layout\\" + kDefaultTheme, windowName) == 0;
        }
        if (result != LoadFailed)
            Ask(message, ThemeMessageBox::Ok);
        if (!retried || !recovered) {
            Post(kEventQuitPlayer);
            return;
        }
    }
    themeName = datdir;
    if (engine && engine->settings) {
        engine->settings->SetString(SettingName::kDatdir, datdir.c_str());
        SetDefaultFont(ReadString(SettingName::kPlayerFont, 255));
    }
}

void MainScreen::LoadFirstTheme()
{
    if (!firstThemePending)
        return;
    if (firstThemeClaimed.exchange(true)) {
        // Another thread claims the load only while there is no window
        // thread (events reach a unit after its Init, which names the
        // thread): on the window thread this finds the load done, and a
        // window built before it ends would draw a theme half read.
        WaitForSingleObject(firstThemeLoaded, INFINITE);
        return;
    }
    // A unit closed before its window came up shows nothing: no load, and
    // no error box on the way out.
    if (!closing)
        LoadThemeFromSettings();
    firstThemePending = false;
    SetEvent(firstThemeLoaded);
}

void MainScreen::WaitForFirstTheme()
{
    if (!firstThemePending)
        return;
    // Without a window thread nothing else will load it. The load never
    // waits for the thread that hands the events (its error box is the
    // window thread's own), so this wait ends when the load does.
    if (!windowThread)
        LoadFirstTheme();
    else
        WaitForSingleObject(firstThemeLoaded, INFINITE);
}

int MainScreen::ReloadTheme()
{
    std::string datdir = ReadString(SettingName::kDatdir, 255);
    SetDefaultFont(ReadString(SettingName::kPlayerFont, 255));
    int result = LoadTheme(ThemePath(datdir), windowName);
    if (result == 0 || result == LoadedDefault) {
        SetupWaveDisplay();
        return result;
    }
    Ask(LoadErrorText(), ThemeMessageBox::Ok);
    // The setting names the theme that still shows.
    if (engine && engine->settings)
        engine->settings->SetString(SettingName::kDatdir, themeName.c_str());
    return result;
}

void MainScreen::OnReloadRequest()
{
    std::string datdir = ReadString(SettingName::kDatdir, 255);
    if (datdir.empty())
        datdir = kDefaultTheme;
    std::string newLanguage = ReadString("Working_language", 32);
    if (datdir != themeName || newLanguage != language) {
        ReloadTheme();
        language = newLanguage;
        themeName = ReadString(SettingName::kDatdir, 255);
        if (themeName.empty())
            themeName = kDefaultTheme;
    }
    ApplyWindowSettings();
}

void MainScreen::OnInstallTheme(const std::string& copy, const std::string& previous)
{
    SettingsStore* settings = engine ? engine->settings : nullptr;
    if (!settings)
        return;
    std::string restore = previous.empty() ? themeName : previous;
    settings->SetString(SettingName::kDatdir, copy.c_str());
    // The dropped theme shows while the user decides; a theme that failed (or
    // let the default stand in for it) is not offered.
    int shown = LoadTheme(ThemePath(copy), windowName);
    bool installed = false;
    if (shown == 0) {
        SetupWaveDisplay();
        // The question says what Yes does, and what No does.
        std::string name = copy.substr(copy.find_last_of("\\/") + 1);
        std::string question =
            Lang("Are you sure?") + "\n" +
            FillIn(Lang("Install the theme %1 that is shown now among the player's themes? No brings back the theme "
                        "shown before."),
                   {name});
        if (Ask(question, 1) == ThemeMessageBox::Yes) {
            ThemeStore installer(engine);
            std::string path = copy;
            if (installer.AddTheme(path, true) == 0) {
                settings->SetString(SettingName::kDatdir, path.c_str());
                installed = ReloadTheme() == 0;
                if (installed)
                    themeName = path;
            } else {
                settings->SetString(SettingName::kDatdir, restore.c_str());
                ReloadTheme();
                Ask(Lang("The theme could not be installed."), ThemeMessageBox::Ok);
            }
        }
    } else if (shown == LoadedDefault) {
        // The loader said why and showed the default theme meanwhile: the
        // theme of before comes back, and nothing more is said.
        settings->SetString(SettingName::kDatdir, restore.c_str());
        ReloadTheme();
    } else {
        std::string message = LoadErrorText();
        settings->SetString(SettingName::kDatdir, restore.c_str());
        Ask(message, ThemeMessageBox::Ok);
    }
    if (!installed) {
        settings->SetString(SettingName::kDatdir, restore.c_str());
        if (shown == 0)
            ReloadTheme();
    }
    DeleteFileA(copy.c_str());
    // The player made the copy in a folder of its own, of one of the
    // program's temporary names: that goes too, when nothing else is in it.
    size_t slash = copy.find_last_of('\\');
    if (slash != std::string::npos) {
        std::string folder = copy.substr(0, slash);
        size_t name = folder.find_last_of('\\');
        name = name == std::string::npos ? 0 : name + 1;
        if (KovaIsTempName(folder.c_str() + name))
            RemoveDirectoryA(folder.c_str());
    }
}

int MainScreen::SetupWaveDisplay()
{
    if (!Has("Cvolumes"))
        return 1;
    Player* p = dynamic_cast<Player*>(player);
    if (waveDisplay) {
        waveDisplay->Clear();
    } else {
        waveDisplay = new (std::nothrow) CWaveDisplay();
        if (!waveDisplay)
            return 0;
    }
    SkinRect r;
    host->ControlRect("Cvolumes", r);
    RECT rect{r.left, r.top, r.right, r.bottom};
    waveDisplay->m_hWnd = host->GetHandle();
    waveDisplay->SetRect(&rect);
    SkinColor c{0, 0, 0};
    host->ControlTextColor("Cvolumes", c);
    waveDisplay->SetBkColor(RGB(c.red, c.green, c.blue));
    waveDisplay->SetPeakColor(RGB(255 - c.red, 255 - c.green, 255 - c.blue));
    if (p)
        p->SetWaveDisplay(waveDisplay);
    return 0;
}

// --- the window thread ----------------------------------------------------------------

int MainScreen::Init(int)
{
    windowThread = Thread::CreateThread();
    if (!windowThread)
        return 8;
    if (!windowThread->Create(&MainScreen::WindowThreadEntry, this)) {
        delete windowThread;
        windowThread = nullptr;
        return 1;
    }
    return 0;
}

void MainScreen::WindowThreadEntry(void* self) { static_cast<MainScreen*>(self)->WindowThread(); }

void MainScreen::WindowThread()
{
    LoadFirstTheme();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &MainScreen::RelayProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kRelayClass;
    RegisterClassA(&wc);  // registered by an earlier player window: fine
    HWND made = CreateWindowExA(0, kRelayClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (made)
        SetWindowLongPtrA(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    {
        MutexLock hold(relayLock);
        relay = made;
        windowThreadId = GetCurrentThreadId();
    }
    int32_t format = 0;
    if (engine && engine->settings && engine->settings->GetInt(SettingName::kTimeFormat, &format) == 0)
        remainingTime = format != 0;
    std::string location = ReadString(SettingName::kPlayerLocation, 255);
    std::sscanf(location.c_str(), " %d , %d", &position[0], &position[1]);
    SkinPoint point{position[0], position[1]};
    int result = closing ? 0 : Run(point);
    running = false;
    {
        MutexLock hold(relayLock);
        relay = nullptr;
        handedOver.clear();
    }
    if (made)
        DestroyWindow(made);
    if (result != 0) {
        Post(kEventQuitPlayer);
    } else if (engine && engine->settings) {
        engine->settings->SetString(SettingName::kPlayerLocation, Format("%d,%d", point.x, point.y).c_str());
        engine->settings->SetString(kPlayerWindowSetting, windowName.c_str());
    }
    if (engine && engine->settings)
        engine->settings->SetInt(SettingName::kTimeFormat, remainingTime ? 1 : 0);
    threadDone = true;
}

LRESULT CALLBACK MainScreen::RelayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRunHandedOver) {
        if (auto* self = reinterpret_cast<MainScreen*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)))
            self->RunHandedOver();
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void MainScreen::OnWindowThread(std::function<void()> fn)
{
    {
        MutexLock hold(relayLock);
        if (windowThreadId != GetCurrentThreadId() || !relay) {
            // Kept until the window thread serves it (dropped if it never does).
            handedOver.push_back(std::move(fn));
            if (relay)
                PostMessageA(relay, kRunHandedOver, 0, 0);
            return;
        }
    }
    fn();
}

void MainScreen::RunHandedOver()
{
    // A box of one piece of work pumps messages: the next piece waits for it.
    if (runningHandedOver)
        return;
    runningHandedOver = true;
    for (;;) {
        std::function<void()> fn;
        {
            MutexLock hold(relayLock);
            if (handedOver.empty())
                break;
            fn = std::move(handedOver.front());
            handedOver.pop_front();
        }
        // Run from a window procedure: what a theme throws stays here.
        try {
            fn();
        } catch (...) {
        }
        HandedOverDone();
    }
    runningHandedOver = false;
}

int MainScreen::Close()
{
    closing = true;
    if (!windowThread)
        return Theme::Close();
    // The window may not exist yet: ask again until it has gone or the thread ended.
    while (!threadDone && Theme::Close() == 30)
        Sleep(5);
    windowThread->Join();
    delete windowThread;
    windowThread = nullptr;
    return 0;
}

void MainScreen::OnWindowCreated()
{
    running = true;
    if (engine && engine->properties) {
        intptr_t handle = reinterpret_cast<intptr_t>(host->GetHandle());
        engine->properties->SetProperty("MainWindow", new (std::nothrow) IntPropertyValue(static_cast<int32_t>(handle)));
    }
    SetTitle(kCaption);
    // Work handed over before the window existed.
    PostMessageA(relay, kRunHandedOver, 0, 0);
}

void MainScreen::ApplyWindowSettings()
{
    bool onTop = false, onTaskbar = false;
    if (engine && engine->settings) {
        engine->settings->GetBool(SettingName::kOnTop, &onTop);
        engine->settings->GetBool(SettingName::kOnTaskbar, &onTaskbar);
    }
    host->SetOnTop(onTop);
    host->SetToolWindow(onTaskbar);
}

bool MainScreen::OnSystemCommand(int id)
{
    static const int kCodes[] = {kEventShowExplorer, kEventPlay, kEventStop, kEventPause,
                                 kEventNext,         kEventPrevious, kEventQuitPlayer};
    if (id < 6900 || id > 6906)
        return false;
    Post(kCodes[id - 6900]);
    return true;
}

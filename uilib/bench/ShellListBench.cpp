// The shell file list filling a folder of 10,000 files, without and with a
// pattern, against a bare walk of the same folder: EnumObjects and one
// GetAttributesOf per item, which is the least any list of the folder does.
// Each fill starts from an empty list, as the walk has nothing to let go;
// what letting the rows go takes is printed apart. Also what a sorted list
// takes with the system's parts alone: the floor the fills are held to.
//
// The machine's pace drifts over seconds and a busy machine stretches a
// turn now and then, by more than the 5% the fills are allowed: the fills
// and the floor take turns, and each fill is weighed against the mean of the
// floors just before and just after it, which cancels a steady drift. The
// median of those ratios over the rounds is the figure; the quartiles show
// the spread, and the interval the median lies in with 95% confidence
// (order statistics, no shape of the noise assumed) says whether the rounds
// decide the goal. The rounds are the first argument (default 41).
#include "app/UIApp.h"
#include "shelllist/ShellFileListCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class CBenchApp : public CUIApp {
public:
    CBenchApp() { m_pszAppName = "KovaShellListBench"; }
} theApp;

constexpr int kFiles = 10000;
// The application's filter when it shows media files only.
constexpr const char* kMediaPattern =
    "*.ac3;*.aif;*.au;*.avi;*.avr;*.cda;*.cdr;*.hcom;*.m3u;*.mp1;*.mp2;*.mp3;*.ogg;*.pls;*.raw;*.sb;"
    "*.snd;*.vob;*.voc;*.wav;*.wma;*.wve;";

double NowMs()
{
    LARGE_INTEGER f, t;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// The thread's own processor time in ms: other programs on a busy machine
// stretch the wall time, not this.
double CpuMs()
{
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& ft) {
        return static_cast<double>((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

// Where a fill's time goes: getting ready (emptying the list, reading the
// pattern) before the first item, and the sort through the folder's
// CompareIDs after the last.
class CBenchList : public CShellFileListCtrl {
public:
    double beginMs = 0, endMs = 0;

    void BeginFill() override
    {
        const double t0 = NowMs();
        CShellFileListCtrl::BeginFill();
        beginMs = NowMs() - t0;
    }
    void EndFill() override
    {
        const double t0 = NowMs();
        CShellFileListCtrl::EndFill();
        endMs = NowMs() - t0;
    }
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;  // letting rows go is timed only for fills that listed them all
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A fill's ratios to the floor, one a round, summed up.
struct RatioSummary {
    double median = 0, lowQuartile = 0, highQuartile = 0;
    // The median lies in [low, high] with 95% confidence.
    double low = 0, high = 0;
};

RatioSummary Summarize(std::vector<double> ratios)
{
    RatioSummary s;
    if (ratios.empty())
        return s;
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    s.median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    s.lowQuartile = ratios[n / 4];
    s.highQuartile = ratios[n - 1 - n / 4];
    // Each ratio is below the true median with even odds, so the count X
    // below it is binomial(n, 1/2): the k-th lowest and the k-th highest
    // ratios hold it unless fewer than k fall on one side, P(X <= k-1) a side.
    size_t k = 0;
    double p = std::ldexp(1.0, -static_cast<int>(n));  // P(X = 0)
    double below = p;                                  // P(X <= k)
    while (k + 1 < n / 2 && below <= 0.025) {
        k++;
        p = p * static_cast<double>(n - k + 1) / static_cast<double>(k);
        below += p;
    }
    // P(X <= k-1) is at most 0.025 still: the k-th from each end (index
    // k-1) keeps 95%. Below six rounds no pair does, and the extremes stand.
    const size_t edge = k > 0 ? k - 1 : 0;
    s.low = ratios[edge];
    s.high = ratios[n - 1 - edge];
    return s;
}

// The fills are held to the floor plus 5%.
constexpr double kGoal = 1.05;

const char* Verdict(const RatioSummary& s)
{
    if (s.high <= kGoal)
        return "within the goal";
    if (s.low > kGoal)
        return "above the goal";
    return "undecided: more rounds, or a quieter machine";
}

// Every third file an MP3, the others WAV and text files.
bool MakeFolder(const std::string& root)
{
    ::CreateDirectoryA(root.c_str(), nullptr);
    static const char* const kExts[] = {".mp3", ".wav", ".txt"};
    for (int i = 0; i < kFiles; i++) {
        char name[64];
        std::snprintf(name, sizeof name, "\\track %05d%s", i, kExts[i % 3]);
        HANDLE h = ::CreateFileA((root + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        ::CloseHandle(h);
    }
    return true;
}

// A walk of the folder: EnumObjects and one GetAttributesOf per item. The
// bare walk lets every item go; a caller that passes `kept` gets the items
// and the folder (one reference) instead. Returns the number of items seen.
int Walk(const std::string& root, std::vector<LPITEMIDLIST>* kept = nullptr, IShellFolder** keptFolder = nullptr)
{
    IShellFolder* desktop = nullptr;
    ::SHGetDesktopFolder(&desktop);
    WCHAR wide[MAX_PATH];
    ::MultiByteToWideChar(CP_ACP, 0, root.c_str(), -1, wide, MAX_PATH);
    LPITEMIDLIST pidl = nullptr;
    ULONG eaten = 0;
    desktop->ParseDisplayName(nullptr, nullptr, wide, &eaten, &pidl, nullptr);
    IShellFolder* folder = nullptr;
    desktop->BindToObject(pidl, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder));
    int count = 0;
    IEnumIDList* items = nullptr;
    if (folder && folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items) == S_OK) {
        LPITEMIDLIST item = nullptr;
        ULONG fetched = 0;
        while (items->Next(1, &item, &fetched) == S_OK && fetched == 1) {
            ULONG attributes = SFGAO_FOLDER | SFGAO_LINK | SFGAO_SHARE | SFGAO_GHOSTED;
            LPCITEMIDLIST one[1] = {item};
            folder->GetAttributesOf(1, one, &attributes);
            if (kept)
                kept->push_back(item);
            else
                ::CoTaskMemFree(item);
            count++;
        }
        items->Release();
    }
    if (folder && keptFolder)
        *keptFolder = folder;
    else if (folder)
        folder->Release();
    ::CoTaskMemFree(pidl);
    desktop->Release();
    return count;
}

IShellFolder* g_sortFolder = nullptr;

int CALLBACK CompareThroughFolder(LPARAM a, LPARAM b, LPARAM)
{
    const HRESULT hr = g_sortFolder->CompareIDs(0, reinterpret_cast<LPCITEMIDLIST>(a), reinterpret_cast<LPCITEMIDLIST>(b));
    return FAILED(hr) ? 0 : static_cast<short>(HRESULT_CODE(hr));
}

// The least any sorted list of the folder takes, with nothing of ours in the
// way: the walk keeping its items, each inserted into a plain list view
// whose parent does nothing with its notifications, each compared with the
// one before through the folder's CompareIDs, and the list view's sort
// through it when they came out of order. The view starts empty; the time
// excludes letting the items go, which `releaseMs` gets.
double SortedFloorMs(const std::string& root, HWND view, double& releaseMs)
{
    ::SendMessageA(view, LVM_DELETEALLITEMS, 0, 0);
    std::vector<LPITEMIDLIST> items;
    const double t0 = NowMs();
    Walk(root, &items, &g_sortFolder);
    ::SendMessageA(view, WM_SETREDRAW, FALSE, 0);
    for (size_t i = 0; i < items.size(); i++) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = LPSTR_TEXTCALLBACKA;
        item.iImage = I_IMAGECALLBACK;
        item.lParam = reinterpret_cast<LPARAM>(items[i]);
        ::SendMessageA(view, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    bool inOrder = true;
    for (size_t i = 1; g_sortFolder && inOrder && i < items.size(); i++)
        inOrder = CompareThroughFolder(reinterpret_cast<LPARAM>(items[i - 1]), reinterpret_cast<LPARAM>(items[i]), 0) <= 0;
    if (g_sortFolder && !inOrder)
        ::SendMessageA(view, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(CompareThroughFolder));
    ::SendMessageA(view, WM_SETREDRAW, TRUE, 0);
    const double took = NowMs() - t0;
    const double r0 = NowMs();
    ::SendMessageA(view, LVM_DELETEALLITEMS, 0, 0);
    releaseMs = NowMs() - r0;
    for (LPITEMIDLIST item : items)
        ::CoTaskMemFree(item);
    if (g_sortFolder)
        g_sortFolder->Release();
    g_sortFolder = nullptr;
    return took;
}

// What the first paint after a fill asks of the rows in view: the icon and
// each column's text, through the list's own answers.
double FirstScreenMs(CShellFileListCtrl& list)
{
    const double t0 = NowMs();
    const int first = list.GetTopIndex();
    const int last = std::min(list.GetItemCount(), first + list.GetCountPerPage() + 1);
    const int columns = list.GetColumnCount();
    for (int row = first; row < last; row++) {
        for (int col = 0; col < columns; col++) {
            char text[MAX_PATH] = "";
            LVITEMA item = {};
            item.mask = LVIF_TEXT | (col == 0 ? LVIF_IMAGE : 0);
            item.iItem = row;
            item.iSubItem = col;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            list.GetItem(&item);
        }
    }
    return NowMs() - t0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
    ::OleInitialize(nullptr);
    char temp[MAX_PATH] = "";
    ::GetTempPathA(sizeof temp, temp);
    char unique[32];
    std::snprintf(unique, sizeof unique, "kova-shelllist-bench-%lu", ::GetCurrentProcessId());
    const std::string root = std::string(temp) + unique;
    if (!MakeFolder(root)) {
        std::fprintf(stderr, "could not make %s\n", root.c_str());
        return 1;
    }
    CWnd parent;
    if (!parent.CreateEx(0, AfxRegisterWndClass(0), "Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480), nullptr, 0))
        return 1;
    CBenchList list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS, CRect(0, 0, 600, 400),
                &parent, 229);
    list.SetEnumFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    UIGetApp()->SetCurrentFolder(root.c_str());

    WNDCLASSA floorClass = {};
    floorClass.lpfnWndProc = ::DefWindowProcA;
    floorClass.hInstance = ::GetModuleHandleA(nullptr);
    floorClass.lpszClassName = "KovaBenchFloorParent";
    ::RegisterClassA(&floorClass);
    HWND floorParent = ::CreateWindowExA(0, floorClass.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                                         nullptr, floorClass.hInstance, nullptr);
    HWND floorView = ::CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 600, 400, floorParent,
                                       nullptr, floorClass.hInstance, nullptr);
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 100;
    column.pszText = const_cast<LPSTR>("Name");
    ::SendMessageA(floorView, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    struct Fill {
        Fill(const char* l, const char* p) : label(l), pattern(p) {}
        const char* label;
        const char* pattern;
        std::vector<double> wall, cpu, begin, end, screen;
        std::vector<double> toFloor;  // to the floors on either side
        int items = 0;
    } fills[] = {Fill("list fill", ""), Fill("list fill with \"*.mp3\"", "*.mp3"),
                 Fill("list fill with the media filter", kMediaPattern)};
    std::vector<double> floors, floorReleases, releases, bare, bareCpu;
    int walked = 0;
    auto floorTurn = [&]() {
        double floorRelease = 0;
        const double took = SortedFloorMs(root, floorView, floorRelease);
        floors.push_back(took);
        floorReleases.push_back(floorRelease);
        return took;
    };
    // A floor between every two fills: each fill's ratio is to the mean of
    // the floors on either side of it.
    double floorBefore = floorTurn();
    for (int round = 0; round < rounds; round++) {
        double c0 = CpuMs();
        double t0 = NowMs();
        walked = Walk(root);
        bare.push_back(NowMs() - t0);
        bareCpu.push_back(CpuMs() - c0);

        for (Fill& fill : fills) {
            list.m_strPattern = fill.pattern;
            c0 = CpuMs();
            t0 = NowMs();
            list.SetFolderFromPath(root.c_str(), TRUE);
            const double took = NowMs() - t0;
            fill.wall.push_back(took);
            fill.cpu.push_back(CpuMs() - c0);
            fill.begin.push_back(list.beginMs);
            fill.end.push_back(list.endMs);
            fill.items = list.GetItemCount();
            fill.screen.push_back(FirstScreenMs(list));
            t0 = NowMs();
            list.DeleteAllItems();
            if (fill.items == kFiles)
                releases.push_back(NowMs() - t0);
            const double floorAfter = floorTurn();
            fill.toFloor.push_back(took * 2 / (floorBefore + floorAfter));
            floorBefore = floorAfter;
        }
    }
    std::printf("%d rounds, each fill between two turns of the floor\n", rounds);
    std::printf("bare walk of %d items: %.1f ms (processor %.0f ms)\n", walked, Median(bare), Median(bareCpu));
    // Each turn's ratio to its own walk.
    auto ratio = [](const std::vector<double>& times, const std::vector<double>& walks) {
        std::vector<double> ratios;
        for (size_t i = 0; i < times.size(); i++)
            ratios.push_back(walks[i] > 0 ? times[i] / walks[i] : 0.0);
        return Median(ratios);
    };
    const RatioSummary floorSpread = Summarize(floors);
    std::printf("sorted floor (the walk, a plain list view taking the items, their order checked through CompareIDs"
                " and sorted when it must be; nothing of ours): %.1f ms, quartiles %.1f-%.1f ms\n",
                floorSpread.median, floorSpread.lowQuartile, floorSpread.highQuartile);
    for (const Fill& fill : fills) {
        const double w = Median(fill.wall), c = Median(fill.cpu);
        const RatioSummary s = Summarize(fill.toFloor);
        std::printf("%s, %d items: %.1f ms, ratio %.2f to the walk (processor %.0f ms, ratio %.2f);"
                    " of it getting ready %.1f ms, sorting %.1f ms; then the first screen's icons and texts %.1f ms\n"
                    "  to the sorted floor: median %.3f, quartiles %.3f-%.3f, 95%% interval of the median %.3f-%.3f:"
                    " %s (%.2f)\n",
                    fill.label, fill.items, w, ratio(fill.wall, bare), c, ratio(fill.cpu, bareCpu),
                    Median(fill.begin), Median(fill.end), Median(fill.screen), s.median, s.lowQuartile,
                    s.highQuartile, s.low, s.high, Verdict(s), kGoal);
    }
    std::printf("letting %d rows go (where the next fill begins): %.1f ms; the plain list view's own: %.1f ms\n", kFiles,
                Median(releases), Median(floorReleases));
    list.DestroyWindow();
    parent.DestroyWindow();
    ::DestroyWindow(floorParent);
    for (int i = 0; i < kFiles; i++) {
        static const char* const kExts[] = {".mp3", ".wav", ".txt"};
        char name[64];
        std::snprintf(name, sizeof name, "\\track %05d%s", i, kExts[i % 3]);
        ::DeleteFileA((root + name).c_str());
    }
    ::RemoveDirectoryA(root.c_str());
    ::OleUninitialize();
    return 0;
}

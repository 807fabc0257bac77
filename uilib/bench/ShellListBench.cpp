// The shell file list filling a folder of 10,000 files, without and with a
// pattern, against a bare walk of the same folder: EnumObjects and one
// GetAttributesOf per item, which is the least any list of the folder does.
// Also what a sorted list takes with the system's parts alone. Prints the
// medians of five turns each and the ratios.
#include "app/UIApp.h"
#include "shelllist/ShellFileListCtrl.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class CBenchApp : public CUIApp {
public:
    CBenchApp() { m_pszAppName = "KovaShellListBench"; }
} theApp;

constexpr int kFiles = 10000;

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

// Where a fill's time goes: letting the previous fill go (and, with a
// pattern, finding its matches) before the first item, and the sort through
// the folder's CompareIDs after the last.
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
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
// excludes letting the items go.
double SortedFloorMs(const std::string& root, HWND view)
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
    ::SendMessageA(view, LVM_DELETEALLITEMS, 0, 0);
    for (LPITEMIDLIST item : items)
        ::CoTaskMemFree(item);
    if (g_sortFolder)
        g_sortFolder->Release();
    g_sortFolder = nullptr;
    return took;
}

}  // namespace

int main()
{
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
    std::vector<double> floors;
    std::vector<double> bare, plain, pattern;
    std::vector<double> bareCpu, plainCpu, patternCpu;
    std::vector<double> plainBegin, plainEnd, patternBegin, patternEnd;
    int walked = 0, listed = 0, matched = 0;
    // Turn about: a busy machine slows whichever runs at that moment, and the
    // medians leave such moments out.
    for (int round = 0; round < 5; round++) {
        floors.push_back(SortedFloorMs(root, floorView));

        double c0 = CpuMs();
        double t0 = NowMs();
        walked = Walk(root);
        bare.push_back(NowMs() - t0);
        bareCpu.push_back(CpuMs() - c0);

        list.m_strPattern.Empty();
        c0 = CpuMs();
        t0 = NowMs();
        list.SetFolderFromPath(root.c_str(), TRUE);
        plain.push_back(NowMs() - t0);
        plainCpu.push_back(CpuMs() - c0);
        plainBegin.push_back(list.beginMs);
        plainEnd.push_back(list.endMs);
        listed = list.GetItemCount();

        list.m_strPattern = "*.mp3";
        c0 = CpuMs();
        t0 = NowMs();
        list.SetFolderFromPath(root.c_str(), TRUE);
        pattern.push_back(NowMs() - t0);
        patternCpu.push_back(CpuMs() - c0);
        patternBegin.push_back(list.beginMs);
        patternEnd.push_back(list.endMs);
        matched = list.GetItemCount();
    }
    const double b = Median(bare), p = Median(plain), m = Median(pattern);
    const double bc = Median(bareCpu), pc = Median(plainCpu), mc = Median(patternCpu);
    std::printf("bare walk of %d items: %.1f ms (processor %.0f ms)\n", walked, b, bc);
    std::printf("sorted floor (the walk, a plain list view taking the items, their order checked through CompareIDs"
                " and sorted when it must be; nothing of ours): %.1f ms, ratio %.2f\n",
                Median(floors), Median(floors) / b);
    std::printf("list fill, %d items: %.1f ms, ratio %.2f (processor %.0f ms, ratio %.2f);"
                " of it letting the last fill go %.1f ms, sorting %.1f ms\n",
                listed, p, p / b, pc, bc > 0 ? pc / bc : 0.0, Median(plainBegin), Median(plainEnd));
    std::printf("list fill with \"*.mp3\", %d items: %.1f ms, ratio %.2f (processor %.0f ms, ratio %.2f);"
                " of it letting the last fill go and matching %.1f ms, sorting %.1f ms\n",
                matched, m, m / b, mc, bc > 0 ? mc / bc : 0.0, Median(patternBegin), Median(patternEnd));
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

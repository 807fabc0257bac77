// The owner-drawn list against the plain system list view holding the same
// texts: 10,000 four-column rows added, then sorted by each column type. The
// plain list keeps its texts in the list and sorts through a callback that
// reads the same values from the program's own copy.
#include "app/UIApp.h"
#include "list/LocaleInfo.h"
#include "list/UIODListCtrl.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// theApp is constructed before main runs, so the application name is set before the first window
// is made.
class CBenchApp : public CUIApp {
public:
    CBenchApp() { m_pszAppName = "KovaListBench"; }
} theApp;

// Writes the sort column, type and direction into the list's own members and calls Sort, so the
// timing covers the sort itself with no header click or message around it.
class BenchList : public CUIODListCtrl {
public:
    void SortBy(int col, int type)
    {
        // The argument is a count, not an index: writing m_types[3] takes four elements, and the
        // call has to come before that write.
        EnsureColumnArrays(col + 1);
        m_types[col] = type;
        m_nSortCol = col;
        m_bSortAsc = TRUE;
        Sort();
    }
};

using Row = std::array<std::string, 4>;
constexpr int kRows = 10000;

// Wall time and the thread's own processor time, in ms. Other programs on a
// busy machine stretch the first; the second counts this thread's work alone.
struct Times {
    double wall = 0, cpu = 0;
    Times operator-(const Times& o) const { return {wall - o.wall, cpu - o.cpu}; }
    Times& operator+=(const Times& o)
    {
        wall += o.wall;
        cpu += o.cpu;
        return *this;
    }
};

// Both clocks are read in one call, so subtracting two results gives wall and processor time for
// the same stretch of work.
Times Now()
{
    LARGE_INTEGER f, t;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&t);
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    // A FILETIME counts units of 100 ns, 10,000 to the millisecond: 156,250 units give 15.625 ms.
    // The high half is widened before the shift, since a 32-bit value can't be shifted by 32.
    auto ms = [](const FILETIME& ft) {
        return static_cast<double>((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 1e4;
    };
    return {static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart), ms(kernel) + ms(user)};
}

// Thread times advance in coarse steps, so a short sort can measure 0 ms of processor time. The
// ratio is then printed as 0.00 instead of being divided by zero.
void Report(const char* what, const Times& ours, const Times& plain)
{
    std::printf("%s: ours %.1f ms, plain %.1f ms, ratio %.2f (processor time: ours %.0f ms, plain %.0f ms, ratio %.2f)\n",
                what, ours.wall, plain.wall, ours.wall / plain.wall, ours.cpu, plain.cpu,
                plain.cpu > 0 ? ours.cpu / plain.cpu : 0.0);
}

// Takes a copy, so the caller's values keep their order. The vector must not be empty; with three
// values index 1 is the middle one, and an even count gives the upper of the two middle values.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Rows of a file list: a name, a size, a length in seconds and a date.
std::vector<Row> MakeRows()
{
    std::vector<Row> rows;
    // A fixed seed gives the same numbers on each run, so runs can be compared.
    unsigned seed = 12345;
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The low 8 bits, the
    // least random ones of such a generator, are dropped, leaving values from 0 to 16,777,215.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    for (int i = 0; i < kRows; i++) {
        char name[32], size[32], secs[32], date[40];
        std::snprintf(name, sizeof name, "track %06u.mp3", next() % 1000000);
        std::snprintf(size, sizeof size, "%u", next() % 50000000);
        std::snprintf(secs, sizeof secs, "%u", next() % 4000);
        // Years run from 1995 to 2024 and days stop at 28, so each date exists in its month. Fixed
        // widths with the largest unit first make text order the same as time order, which
        // ComparePlain relies on.
        std::snprintf(date, sizeof date, "%04u-%02u-%02u %02u:%02u:%02u", 1995 + next() % 30, 1 + next() % 12,
                      1 + next() % 28, next() % 24, next() % 60, next() % 60);
        rows.push_back({name, size, secs, date});
    }
    return rows;
}

struct Column {
    int type;
    int col;
};
// Each type on the column whose texts it reads.
const Column kSorts[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 1}, {6, 1}, {7, 1}, {8, 2}, {9, 3}};

// The callback gets one parameter for itself, taken up by PlainSort, so the rows reach it through
// this pointer. main sets it before the first sort.
const std::vector<Row>* s_rows;
struct PlainSort {
    int col;
    int type;
};

// a and b are the lParam values addPlain stored, that is row numbers in s_rows, not positions in
// the list view.
int CALLBACK ComparePlain(LPARAM a, LPARAM b, LPARAM sort)
{
    auto* s = reinterpret_cast<PlainSort*>(sort);
    const std::string& ta = (*s_rows)[static_cast<size_t>(a)][static_cast<size_t>(s->col)];
    const std::string& tb = (*s_rows)[static_cast<size_t>(b)][static_cast<size_t>(s->col)];
    // Names and dates compare as text. CompareStringA answers 1, 2 or 3, and subtracting 2 turns
    // that into the -1, 0 or 1 a list view sort expects.
    if (s->type == 0 || s->type == 9)
        return ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, ta.c_str(), -1, tb.c_str(), -1) - 2;
    // Sizes and lengths compare as numbers: as text "1000" would come before "900".
    double va = std::strtod(ta.c_str(), nullptr), vb = std::strtod(tb.c_str(), nullptr);
    return va < vb ? -1 : (vb < va ? 1 : 0);
}

}  // namespace

int main()
{
    // Fixed separators keep the machine's regional settings from changing what the list has to
    // read.
    CUILocaleInfo::Get()->m_strThousand = ",";
    CUILocaleInfo::Get()->m_strDecimal = ".";
    const std::vector<Row> rows = MakeRows();
    s_rows = &rows;
    CWnd parent;
    if (!parent.CreateEx(0, AfxRegisterWndClass(0), "Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480), nullptr, 0)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    // Both lists get the same style and size, so these don't account for a difference in the
    // times.
    const DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS;

    BenchList ours;
    ours.Create(style, CRect(0, 0, 600, 400), &parent, 100);
    ours.InitListCtrl("Name Size Length Date");
    CListCtrl plain;
    plain.Create(style, CRect(0, 0, 600, 400), &parent, 101);
    const char* titles[4] = {"Name", "Size", "Length", "Date"};
    for (int c = 0; c < 4; c++)
        plain.InsertColumn(c, titles[c], LVCFMT_LEFT, 100, c);

    auto addOurs = [&] {
        // Emptying the list comes before the clock starts, so only adding is timed; addPlain does
        // the same.
        ours.DeleteAllItems();
        const Times t0 = Now();
        for (const Row& r : rows) {
            int item = ours.AddItem();
            // The last argument is a type number that kSorts also pairs with the same column: 0,
            // 3, 4 and 9.
            ours.SetItemText(item, 0, r[0].c_str(), 0);
            ours.SetItemText(item, 1, r[1].c_str(), 3);
            ours.SetItemText(item, 2, r[2].c_str(), 4);
            ours.SetItemText(item, 3, r[3].c_str(), 9);
        }
        return Now() - t0;
    };
    auto addPlain = [&] {
        plain.DeleteAllItems();
        const Times t0 = Now();
        for (int i = 0; i < kRows; i++) {
            LVITEMA item = {};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = i;
            item.pszText = const_cast<LPSTR>(rows[static_cast<size_t>(i)][0].c_str());
            // The row number stays with the item when sorting moves it, so ComparePlain can still
            // find its texts.
            item.lParam = i;
            int index = plain.InsertItem(&item);
            for (int c = 1; c < 4; c++)
                plain.SetItemText(index, c, rows[static_cast<size_t>(i)][static_cast<size_t>(c)].c_str());
        }
        return Now() - t0;
    };
    // Turn about, three times each: a busy machine slows whichever runs at
    // that moment, and the medians leave such moments out.
    std::vector<double> oursWall, oursCpu, plainWall, plainCpu;
    // The last round leaves 10,000 rows in both lists, and the sorts below work on those.
    for (int round = 0; round < 3; round++) {
        const Times o = addOurs(), p = addPlain();
        oursWall.push_back(o.wall);
        oursCpu.push_back(o.cpu);
        plainWall.push_back(p.wall);
        plainCpu.push_back(p.cpu);
    }
    char what[64];
    std::snprintf(what, sizeof what, "add %d rows x 4 columns, median of 3", kRows);
    Report(what, {Median(oursWall), Median(oursCpu)}, {Median(plainWall), Median(plainCpu)});

    Times oursTotal, plainTotal;
    // Each type is sorted once, starting from the order the previous sort left, so reordering
    // kSorts changes what is measured.
    for (const Column& c : kSorts) {
        Times t0 = Now();
        ours.SortBy(c.col, c.type);
        const Times o = Now() - t0;
        // SortItems returns only when the sort is done, so a local can carry the column and type
        // to the callback.
        PlainSort ps = {c.col, c.type};
        t0 = Now();
        plain.SortItems(ComparePlain, reinterpret_cast<DWORD_PTR>(&ps));
        const Times p = Now() - t0;
        oursTotal += o;
        plainTotal += p;
        std::snprintf(what, sizeof what, "sort type %d (column %d)", c.type, c.col);
        Report(what, o, p);
    }
    Report("all sorts", oursTotal, plainTotal);
    ours.DestroyWindow();
    plain.DestroyWindow();
    parent.DestroyWindow();
    return 0;
}

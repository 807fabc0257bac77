/*
 * Gives the conversion tests their surroundings: a converter with its pages installed, sound files
 * made on demand, jobs, and dialogs driven by window messages. SetUp notes what the scratch folder
 * holds and TearDown deletes what has been added since. A modal dialog blocks the code that opens
 * it, so a DialogAnswer is set up beforehand; its timer ticks inside the dialog's own message
 * loop, finds the window by caption and acts on it. The timer callback gets no object pointer and
 * reaches the answer through g_answer, so one answer can be active at a time.
 */
#include "ConvertFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <prsht.h>

#include "ConvertProgressPage.h"
#include "ConvertResource.h"
#include "ConvertWizards.h"
#include "PlayerEngine.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "ToolsResource.h"
#include "wizard/WizardDlg.h"

namespace {

// The constructor of this global runs during static initialization, so the registry choice is in
// place before a test starts.
struct UseRegistry {
    UseRegistry() { kova::appfixture::UseRegistry("KOVA"); }
} useRegistry;

}  // namespace

namespace {

// A scratch name as the shell in the scratch folder reads it.
std::string ShellName(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

// The names in a folder (its path ends in a backslash), "." and ".." left out.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((folder + "*").c_str(), &found);
    // A missing folder gives an empty list, not an error.
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
            names.push_back(found.cFileName);
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return names;
}

// Deletes a file or a whole folder; a path that does not exist is passed over.
void DeleteTree(const std::string& path)
{
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    // The attributes are reset first because Windows refuses to delete a read-only file.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(path.c_str());
        return;
    }
    // NamesIn has closed its search before the first deletion. The folder itself goes last, as
    // RemoveDirectory takes only an empty one.
    for (const std::string& name : NamesIn(path + "\\"))
        DeleteTree(path + "\\" + name);
    ::RemoveDirectoryA(path.c_str());
}

}  // namespace

namespace {

// Carries the title into the enumeration and the match back out.
struct WindowSearch {
    const char* title;
    HWND found;
};

BOOL CALLBACK MatchTitle(HWND window, LPARAM data)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(data);
    char text[256] = "";
    ::GetWindowTextA(window, text, sizeof text);
    // TRUE goes on to the next window, FALSE ends the enumeration at the first match.
    if (strcmp(text, search->title) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

// Looks at the top-level windows of the calling thread, so a window of another program with the
// same title is not taken. Null when there is none.
HWND FindOwnWindow(const char* title)
{
    WindowSearch search = {title, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), MatchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

namespace {

DialogAnswer* g_answer = nullptr;

}  // namespace

DialogAnswer::DialogAnswer(const char* caption, std::function<void(HWND)> act)
    : caption(caption), act(std::move(act)), start(::GetTickCount())
{
    // Set before the timer starts, since Tick finds its object here.
    g_answer = this;
    // With no window given, the system picks the timer's id; the destructor needs the returned
    // value to stop it.
    timer = ::SetTimer(nullptr, 0, 20, Tick);
}

DialogAnswer::~DialogAnswer()
{
    ::KillTimer(nullptr, timer);
    g_answer = nullptr;
}

void CALLBACK DialogAnswer::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    DialogAnswer* answer = g_answer;
    if (!answer || answer->answered)
        return;
    HWND window = FindOwnWindow(answer->caption);
    // A dialog has a window before it is shown; waiting until it is visible gives its set-up time
    // to finish.
    if (!window || !::IsWindowVisible(window)) {
        if (::GetTickCount() - answer->start > 10000)
            answer->answered = true;
        return;
    }
    // Marked before acting: the action may run a message loop of its own, and a tick arriving
    // there must not act a second time.
    answer->answered = true;
    answer->act(window);
}

void PickMono22050(HWND page)
{
    ::SendMessageA(::GetDlgItem(page, IDC_FORMAT_MONO), BM_CLICK, 0, 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand; without it the
    // page would not hear of the new rate.
    HWND rate = ::GetDlgItem(page, IDC_FORMAT_RATE);
    ::SendMessageA(rate, CB_SETCURSEL, 3, 0);
    ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_FORMAT_RATE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(rate));
}

bool ConvertTest::ChooseMono22050(CWnd* page, const std::string& ext)
{
    std::function<void(HWND)> act;
    // The MP3 format comes up as a property sheet: the controls sit on a child dialog of class
    // #32770, and OK is pressed through the sheet. Other types show a plain dialog that holds the
    // controls itself.
    if (ext == "mp3")
        act = [](HWND sheet) {
            PickMono22050(::FindWindowExA(sheet, nullptr, "#32770", nullptr));
            ::SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        };
    else
        act = [](HWND dialog) {
            PickMono22050(dialog);
            ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        };
    // Must exist before the click, which does not return until the dialog has closed.
    DialogAnswer answer(ext == "mp3" ? "MP3 Format" : "Output format", act);
    Click(page, IDC_CONV_FORMAT);
    return answer.Answered();
}

void ConvertTest::SetUp()
{
    kova::appfixture::BuildFileTypes();
    InstallConvertPages();
    // A failed ASSERT leaves SetUp at once, so engine is not set in that case.
    ASSERT_TRUE(converter.Install());
    engine = converter.Engine();
    KovaJobs().SetConvertState(0);
    kova::testing::SetMessageBoxAnswer(IDOK);
    // Boxes from an earlier case are dropped, so TakeBoxes reports this case's own.
    kova::testing::ClearMessageBoxes();
    // TearDown compares with this list and deletes names that are not in it.
    scratchBefore = NamesIn(kova::testing::ScratchDir());
}

void ConvertTest::TearDown()
{
    // The converter goes before the files, since Windows may refuse to delete a file that is still
    // held open.
    converter.Remove();
    // The next case of the program starts from the scratch folder this one
    // found: an output left here would be taken for the next one's.
    for (const std::string& name : NamesIn(kova::testing::ScratchDir()))
        if (std::find(scratchBefore.begin(), scratchBefore.end(), name) == scratchBefore.end())
            DeleteTree(kova::testing::ScratchDir() + name);
}

std::string ConvertTest::Path(const std::string& name)
{
    return kova::testing::ScratchDir() + name;
}

// True for a folder as well as for a file.
bool ConvertTest::Exists(const std::string& name)
{
    return ::GetFileAttributesA(Path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ConvertTest::MakeSource(const std::string& name, double seconds, int rate, int channels)
{
    std::string tone = "-n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 ";
    std::string synth = " synth " + std::to_string(seconds) + " sine 440 sine 660 vol 0.5";
    // Takes what follows the last dot: "a.b.mp3" gives "mp3".
    std::string ext = name.substr(name.rfind('.') + 1);
    std::string file = "'" + ShellName(name) + "'";
    if (ext == "mp3" || ext == "MP3") {
        // An MP3 is made in two steps, a WAV by sox and then lame at 128 kbit/s. For "a.mp3" the
        // WAV is "a.mp3.tmp.wav", which stays in the scratch folder until TearDown.
        std::string wav = "'" + ShellName(name) + ".tmp.wav'";
        // A failed ASSERT ends this function only; the calling test goes on.
        ASSERT_TRUE(audreltest::Sox(tone + wav + synth)) << name;
        ASSERT_TRUE(audreltest::Shell("lame --quiet -b 128 " + wav + " " + file)) << name;
    } else {
        ASSERT_TRUE(audreltest::Sox(tone + file + synth)) << name;
    }
}


std::string ConvertTest::Probe(const std::string& name, const char* entry)
{
    return audreltest::ProbeStream(ShellName(name), entry);
}

double ConvertTest::Seconds(const std::string& name)
{
    std::string text = audreltest::SoxInfo("D", ShellName(name));
    // No answer from the tool counts as a length of 0.
    return text.empty() ? 0.0 : std::atof(text.c_str());
}

void ConvertTest::AddJob(const std::string& source, const std::string& output)
{
    // A name with a colon is taken as a full path, others are placed in the scratch folder.
    auto full = [](const std::string& name) { return name.find(':') != std::string::npos ? name : Path(name); };
    ConvertJob* job = KovaJobs().Add(std::make_unique<ConvertJob>(full(source).c_str()));
    // Without an output the job holds just its source, as a wizard receives it. With one it is
    // ready for a batch: the record starts as a reading of the source, then gets the output's path
    // and type.
    if (!output.empty()) {
        job->SetOutput(full(output).c_str());
        job->mode = 0;
        job->format = new MediaFileInfo;
        KovaPlayers().Engine()->GetMediaFileInfo(job->source, job->format);
        job->format->SetPath(job->output);
        job->format->SetFormatName(output.substr(output.rfind('.') + 1).c_str());
    }
}

std::vector<std::string> ConvertTest::TakeBoxes()
{
    std::vector<std::string> texts;
    for (const auto& box : kova::testing::MessageBoxes())
        texts.push_back(box.text);
    // The texts are copied out before the record is emptied, so the next call reports newer boxes.
    kova::testing::ClearMessageBoxes();
    return texts;
}

std::string ConvertTest::Text(CWnd* page, int id)
{
    char text[1024] = "";
    ::GetWindowTextA(Item(page, id), text, sizeof text);
    return text;
}

void ConvertTest::SetText(CWnd* page, int id, const std::string& text)
{
    ::SetWindowTextA(Item(page, id), text.c_str());
}

void ConvertTest::Click(CWnd* page, int id)
{
    // The command goes to the button's own parent, which need not be the page passed in. It is
    // sent, not posted, so the handler has finished on return.
    HWND button = Item(page, id);
    ::SendMessageA(::GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

bool ConvertTest::PressNext(CWizardDlg& wizard)
{
    // Click sends the command even to a disabled button, so the state is tested here first.
    if (!Enabled(&wizard, IDOK))
        return false;
    Click(&wizard, IDOK);
    return true;
}

int ConvertTest::AskToLeave(CWnd* page)
{
    // Starts at 1, so a page that does not handle the message counts as willing to leave.
    int answer = 1;
    page->SendMessage(kWizardMayLeave, 0, reinterpret_cast<LPARAM>(&answer));
    return answer;
}

bool ConvertTest::RunBatch()
{
    CWizardDlg wizard;
    CConvertProgressPage page;
    wizard.AddPage("Convert file", &page, CConvertProgressPage::IDD);
    ModalScript batch;
    // The wait stands before the click on IDOK, so the wizard is closed after the page reports the
    // batch done.
    batch.Wait("the batch ends", [&] { return page.IsDone(); });
    batch.Do("End", [&] { Click(&wizard, IDOK); });
    batch.Run(&wizard, 60000);
    // Asks the page itself, so a batch that did not finish within the limit gives false.
    return page.IsDone();
}

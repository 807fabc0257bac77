/*
 * Builds the surroundings each dialog test runs in and puts the process-wide parts back
 * afterwards. SetUp installs a message box handler, a scripted drive and an engine scenario, then
 * starts a client and finds the two devices through it. Boxes raised by a dialog pass through the
 * file's globals, which tests fill with answers or a hook before the dialog runs. The scenario has
 * to be written before the devices are looked up, because their replies come from it.
 */
#include "DialogFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "CdQueries.h"
#include "KovaAppFixture.h"
#include "TestEnv.h"
#include "base/MessageBoxSeam.h"

namespace {

// The constructor of this static object selects the registry during static initialisation, before
// any test body runs.
struct UseRegistry {
    UseRegistry() { kova::appfixture::UseRegistry("KOVA"); }
} useRegistry;

std::deque<int> g_answers;
int g_fallback = IDOK;
KovaMessageBoxHandler g_recorder = nullptr;
std::function<void(const std::string&)> g_onBox;

// The hook runs before the answer is picked, so it can still change the disc or queue an answer
// for this very box. The answer is then handed to the testing library and its own handler called,
// which keeps the box recorded for BoxTexts.
int AnswerFromQueue(HWND owner, const char* text, const char* caption, UINT type, const wchar_t* wide)
{
    if (g_onBox)
        g_onBox(text ? text : "");
    int answer = g_fallback;
    if (!g_answers.empty()) {
        answer = g_answers.front();
        g_answers.pop_front();
    }
    kova::testing::SetMessageBoxAnswer(answer);
    return g_recorder(owner, text, caption, type, wide);
}

bool NoScsiAddress(const char*, CdScsiAddress*)
{
    return false;
}

}  // namespace


// Replaces whatever is still queued. After QueueAnswers({IDYES}) the first box gets IDYES and
// later ones IDOK.
void QueueAnswers(std::initializer_list<int> answers, int fallback)
{
    g_answers.assign(answers.begin(), answers.end());
    g_fallback = fallback;
}

void OnBox(std::function<void(const std::string& text)> hook)
{
    g_onBox = std::move(hook);
}

std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const auto& box : kova::testing::MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

void ClearBoxes()
{
    kova::testing::ClearMessageBoxes();
}

// The length sits in single bytes, seconds before minutes: TrackFile(3, 11) stores 11 at offset 41
// and 3 at offset 42.
std::string TrackFile(int lengthMinutes, int lengthSeconds)
{
    std::string bytes(44, '\0');
    bytes.replace(0, 4, "RIFF");
    bytes.replace(8, 8, "CDDAfmt ");
    bytes[37] = 2;
    bytes[41] = static_cast<char>(lengthSeconds);
    bytes[42] = static_cast<char>(lengthMinutes);
    return bytes;
}

bool PathExists(const std::string& path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The caller owns the copy, which must be released with free, not delete.
char* MallocText(const char* text)
{
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

void DiscDialogTest::SetUp()
{
    ASSERT_EQ(static_cast<UINT>(DRIVE_CDROM), ::GetDriveTypeA("R:\\")) << "the session's CD-ROM drive R: is missing";
    // Installing returns the previous handler, kept for AnswerFromQueue to call. A second install
    // without a restore would return AnswerFromQueue itself and make it call itself endlessly,
    // hence the null check.
    if (!g_recorder)
        g_recorder = KovaSetMessageBoxHandler(AnswerFromQueue);
    QueueAnswers({});
    OnBox(nullptr);
    ClearBoxes();
    PutTracks({});
    CdSetScsiAddressHandler(NoScsiAddress);
    mci.reset(new ScriptedCdDrive);
    baseScenario =
        "greet 0\n"
        "reply 41F a~'!b~'!2~'!1:0:0~'!KOVA~'!CD-RW 52~'!1.0~'!1:1:0~'!ACME~'!DVD-RW~'!2.0~'!\n"
        "reply 42A x~'!y~'!52~'!24~'!\n";
    Scenario("");
    engine.MakeClient();
    devices.reset(new CdDevices(&engine.Client(), engine.Folder().c_str()));
    ASSERT_TRUE(devices->EnsureCdEngine()) << EngineFixture::LastStart() << "; its log: " << engine.EngineLog();
    ASSERT_EQ(2u, devices->Count());
    ASSERT_STREQ("R:", devices->At(0)->driveRoot);
    ASSERT_STREQ("S:", devices->At(1)->driveRoot);
    kova::appfixture::BuildFileTypes();
}

void DiscDialogTest::TearDown()
{
    // The next case, of this program or another fixture's, answers its own
    // boxes: the recording handler the testing library set is back.
    QueueAnswers({});
    OnBox(nullptr);
    KovaSetMessageBoxHandler(g_recorder);
    // Null lets the next SetUp install the handler again.
    g_recorder = nullptr;
    PutTracks({});
    mci.reset();
    CdSetScsiAddressHandler(nullptr);
    KovaJobs().ClearJobList();
    // A dialog that asked for a disc opened the tray; the user closed it
    // again. The next case finds both trays closed, as the session has them.
    RecordCdTrayState("R:", 0);
    RecordCdTrayState("S:", 0);
}

// The arguments fill the third, eighth, tenth and eleventh fields; the rest are fixed. For
// ("1:0:0", 1, "CD-RW", 10, 0) the line ends in CD-RW, 0, 10, 0.
std::string DiscDialogTest::DiscReply(const char* address, int rewritable, const char* type, int speed, int blank)
{
    char line[256];
    std::snprintf(line, sizeof line, "reply 428@%s a~'!b~'!%d~'!74:00~'!1~'!0~'!0~'!%s~'!0~'!%d~'!%d~'!\n", address,
                  rewritable, type, speed, blank);
    return line;
}

// Lines from an earlier call are not carried over, so a test changing the disc midway must pass
// again everything it still needs.
void DiscDialogTest::Scenario(const std::string& lines)
{
    engine.WriteScenario(baseScenario + lines);
}

void DiscDialogTest::ShortBounds(DWORD answerMs)
{
    CdEngineSeams seams;
    seams.answerMs = answerMs;
    seams.stopEndMs = 1500;
    // The devices hold a pointer to the client, so they go before it is replaced. Pointers taken
    // from them earlier become invalid; call this before creating a dialog.
    devices.reset();
    engine.Client().StopEngine();
    engine.MakeClient(seams);
    devices.reset(new CdDevices(&engine.Client(), engine.Folder().c_str()));
    ASSERT_TRUE(devices->EnsureCdEngine()) << EngineFixture::LastStart() << "; its log: " << engine.EngineLog();
    ASSERT_EQ(2u, devices->Count());
}

void DiscDialogTest::PutTracks(const std::vector<int>& tracks)
{
    for (int n = 1; n <= 12; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "R:\\Track%02d.cda", n);
        ::DeleteFileA(name);
    }
    // Lengths differ by track: {1, 3} gives Track01.cda 3:11 and Track03.cda 3:13. Keep numbers
    // within 1 to 12, the range cleared above.
    for (int n : tracks) {
        char name[32];
        std::snprintf(name, sizeof name, "R:\\Track%02d.cda", n);
        kova::testing::WriteFile(name, TrackFile(3, 10 + n));
    }
}

std::string DiscDialogTest::LogFrom(const char* prefix) const
{
    std::string log = engine.EngineLog();
    size_t at = log.find(prefix);
    // An absent prefix gives an empty string, so a HasSubstr check on the result fails instead of
    // matching earlier log text.
    return at == std::string::npos ? std::string() : log.substr(at);
}

std::string DiscDialogTest::Text(CWnd* dialog, int id) const
{
    char text[1024] = "";
    ::GetWindowTextA(Item(dialog, id), text, sizeof text);
    return text;
}

// SendMessage returns only after the dialog has handled the command, so a test can check the
// outcome on the next line. The command reaches the dialog even when the button is disabled,
// unlike a real click.
void DiscDialogTest::Press(CWnd* dialog, int id) const
{
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(dialog, id)));
}

/*
 * Starts the CD/DVD engine, a separate program, and talks to it through window messages.
 * StartCdEngine keeps an engine that answers Ping; otherwise it launches the program with the main
 * window's handle on the command line and waits until OnGreeting stores the engine's window in
 * m_engine. Messages that need an answer go through SendBounded, which forgets that window when
 * none comes in time, so later calls fail at once until the engine is started again. Replies
 * arrive in OnCopyData and stay in m_reply until the next one replaces them.
 */
#include "CdEngineClient.h"

#include <cstdio>

#include "MessageBoxSeam.h"
#include "MessageWait.h"

namespace {

constexpr DWORD kReplyKindA = 1130;
constexpr DWORD kReplyKindB = 1131;

// A file that is missing, unreadable or empty gives false; one readable byte is enough for true.
bool FileHasData(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool data = std::fgetc(file) != EOF;
    std::fclose(file);
    return data;
}

}  // namespace

CdEngineClient::CdEngineClient(HWND mainWindow, const char* appFolder, const CdEngineSeams& seams)
    : m_main(mainWindow), m_appFolder(appFolder ? appFolder : ""), m_seams(seams)
{
    // Paths are built by adding a backslash and a name, so separators at the end are dropped
    // first: "C:\Kova\" becomes "C:\Kova".
    while (!m_appFolder.empty() && (m_appFolder.back() == '\\' || m_appFolder.back() == '/'))
        m_appFolder.pop_back();
}

DWORD CdEngineClient::Now() const
{
    return m_seams.clockMs ? m_seams.clockMs() : ::GetTickCount();
}

bool CdEngineClient::IsNtFamily() const
{
    // A negative value leaves the question to the system; 0 and above are the seam's own answer.
    if (m_seams.ntFamily >= 0)
        return m_seams.ntFamily != 0;
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!::GetVersionExA(&version))
        return true;
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT || version.dwMajorVersion >= 5;
}

const char* CdEngineClient::Translate(const char* english) const
{
    return m_seams.translate ? m_seams.translate(english) : english;
}

void CdEngineClient::Report(const char* prefix, const char* english) const
{
    std::string text = prefix ? std::string(prefix) + ":" : std::string();
    text += Translate(english);
    KovaMessageBox(m_main, text.c_str(), "Kova", MB_OK | MB_ICONEXCLAMATION);
}

bool CdEngineClient::SendBounded(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer)
{
    if (!m_engine)
        return false;
    DWORD_PTR result = 0;
    // SMTO_NORMAL lets this thread still take messages sent to its windows while it waits, so
    // m_engine and m_reply may change before the call returns.
    if (!::SendMessageTimeoutA(m_engine, message, wParam, lParam, SMTO_NORMAL | SMTO_ABORTIFHUNG, m_seams.answerMs,
                               &result)) {
        // Waiting on it again would cost the same bound each time. It is told
        // to end (should it wake, it must not go on beside a new one) and
        // forgotten: the next use starts an engine that answers.
        StopEngine();
        return false;
    }
    if (answer)
        *answer = static_cast<LRESULT>(result);
    return true;
}

bool CdEngineClient::Ping()
{
    LRESULT answer = 0;
    // An answer alone is not enough: the window has to return the agreed value, as a reused handle
    // could belong to another program.
    return SendBounded(kEngineGreeting, 0, 0, &answer) && answer == kEngineAlive;
}

bool CdEngineClient::Installed() const
{
    DWORD attributes = ::GetFileAttributesA((m_appFolder + "\\tarvex.exe").c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int CdEngineClient::StartCdEngine()
{
    if (Ping())
        return 0;
    // Ping may also fail with the window still stored, when the answer was a wrong one. The wait
    // below ends as soon as m_engine is set, so an old handle would end it at once.
    m_engine = nullptr;
    int result = 0;
    m_programPath = m_appFolder + "\\tarvex.exe";
    m_aspiPath = "WNASPI32.DLL";
    if (!Installed()) {
        // Without the program its data file and ASPI layer are missing too:
        // one message says what is wrong and where the program belongs.
        std::string text = Translate("The CD/DVD engine is not installed. Kova looks for it here:");
        text += "\n" + m_programPath;
        KovaMessageBox(m_main, text.c_str(), "Kova", MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }

    if (!FileHasData(m_appFolder + "\\kovad.dat")) {
        Report(m_programPath.c_str(), "Data file damaged,Please reinstall!");
        result = -1;
    }
    bool nt = IsNtFamily();
    if (nt) {
        m_aspiPath = m_appFolder + "\\WQ5.DLL";
        HMODULE aspi = ::LoadLibraryA(m_aspiPath.c_str());
        if (!aspi) {
            Report(nullptr, "Can not find ASPI driver,please install ASPI_ME or other ASPI drivers!");
            return -1;
        }
        ::FreeLibrary(aspi);
        result = 0;
    }
    if (result == 0) {
        // Quoted: a blank in the folder would otherwise split the program path
        // and shift the window handle out of its place.
        char line[MAX_PATH + 64];
        // The handle goes out as eight hex digits, so 0x1040A becomes 0001040A. Window handles
        // carry 32 significant bits even in 64-bit programs, so the cast loses nothing.
        std::snprintf(line, sizeof line, "\"%s\" %08X %08X %02X", m_programPath.c_str(),
                      static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_main)), kEngineGreeting, 0u);
        HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        UINT started = m_seams.winExec ? m_seams.winExec(line, SW_SHOW) : ::WinExec(line, SW_SHOW);
        if (started < 31) {
            ::SetCursor(previous);
            Report(m_programPath.c_str(), "can't start program!");
            return -1;
        }
        // Only a quit gives a value other than 0. A wait that ran out returns 0 too, and the test
        // of m_engine below tells the two apart.
        if (WaitForGreeting() != 0) {
            ::SetCursor(previous);
            return -1;
        }
        ::SetCursor(previous);
    }
    if (m_engine) {
        if (nt)
            SendBounded(kEngineNtHello, 0x469, 0, nullptr);
        return result;
    }
    Report(m_programPath.c_str(), "no window handle!");
    return -1;
}

int CdEngineClient::WaitForGreeting()
{
    // The clock is a seam and may run apart from the system's: the wait
    // looks at it with the condition.
    const DWORD start = Now();
    KovaWait wait;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 0x20, or 32 ms.
    wait.until = [this, start] { return m_engine || Now() - start > m_seams.greetingMs; };
    wait.boundMs = m_seams.greetingMs;
    // The quit is posted again: the application's own loop must still see it.
    return KovaWaitMessages(wait) == KovaWaitEnd::Quit ? -1 : 0;
}

LRESULT CdEngineClient::OnGreeting(HWND engine)
{
    // Setting the window is what ends WaitForGreeting, so this has to run on a message handled
    // during that wait.
    m_engine = engine;
    return kEngineAlive;
}

BOOL CdEngineClient::OnCopyData(const COPYDATASTRUCT* data)
{
    if (!data || (data->dwData != kReplyKindA && data->dwData != kReplyKindB))
        return FALSE;
    if (data->lpData && data->cbData)
        m_reply.assign(static_cast<const char*>(data->lpData), data->cbData);
    else
        m_reply.clear();
    // The text ends at its first NUL, as the engine's texts do.
    m_reply.resize(std::char_traits<char>::length(m_reply.c_str()));
    m_replyKind = static_cast<DWORD>(data->dwData);
    return TRUE;
}

bool CdEngineClient::SendEngineCommand(const CdEngineCommand& block)
{
    if (block.refused) {
        ReportRefusal(block);
        return false;
    }
    COPYDATASTRUCT data = {};
    data.dwData = 0;
    // The length leaves out the terminating NUL, so the receiver has to go by cbData.
    data.cbData = static_cast<DWORD>(std::char_traits<char>::length(block.text));
    data.lpData = const_cast<char*>(block.text);
    return SendBounded(WM_COPYDATA, reinterpret_cast<WPARAM>(m_main), reinterpret_cast<LPARAM>(&data), nullptr);
}

void CdEngineClient::ReportRefusal(const CdEngineCommand& block) const
{
    if (block.split.empty())
        Report(nullptr, "The command is too long for the CD/DVD engine!");
    else
        Report(block.split.c_str(), "The CD/DVD engine cannot take a name that holds \"~'!\"!");
}

LRESULT CdEngineClient::Query(UINT message, CdEngineCommand* block)
{
    LRESULT answer = 0;
    // 0 stands for a failed send as well as for an answer of 0; the caller cannot tell them apart.
    return SendBounded(message, 0, reinterpret_cast<LPARAM>(block), &answer) ? answer : 0;
}

bool CdEngineClient::Tell(UINT message, WPARAM window)
{
    return SendBounded(message, window, 0, nullptr);
}

bool CdEngineClient::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Does not wait, so true means only that the message was queued.
    return m_engine && ::PostMessageA(m_engine, message, wParam, lParam);
}

int CdEngineClient::GetEngineReply(CdEngineCommand* block) const
{
    CopyReplyToBlock(m_reply.c_str(), block);
    return 0;
}

void CdEngineClient::StopEngine()
{
    if (m_engine)
        ::PostMessageA(m_engine, WM_DESTROY, 0, 0);
    // Cleared without waiting for the engine to end, so the next start does not ping this window
    // again.
    m_engine = nullptr;
}

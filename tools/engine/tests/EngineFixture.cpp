/*
 * Gives each test a folder with the simulated engine, steered through a scenario file and observed
 * through its log. MakeClient has to come before Client and WaitForEngine, which use m_client
 * unchecked. The main window then serves that client, so a greeting arrives only while messages
 * are pumped. The outcome of a recorded start lives in file-wide variables, so LastStart tells of
 * the latest one, whichever fixture made it.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "Pump.h"
#include "TestEnv.h"

namespace {

UINT g_started = 0;
DWORD g_startError = 0;

// The system's start, with its answer kept for the account of a failure.
UINT RecordedWinExec(const char* commandLine, UINT show)
{
    ::SetLastError(0);
    g_started = ::WinExec(commandLine, show);
    // Read at once, before another call can change it; the zero set before the start keeps an
    // older error out.
    g_startError = ::GetLastError();
    return g_started;
}

}  // namespace

std::string EngineFixture::LastStart()
{
    return "the last start of the engine: WinExec answered " + std::to_string(g_started) + ", error " +
           std::to_string(g_startError);
}

EngineFixture::EngineFixture(const char* name)
{
    // One folder each: an engine of an earlier case may still hold its copy
    // of tarvex.exe open while it ends.
    static int serial = 0;
    m_folder = kova::testing::ScratchDir() + name + " " + std::to_string(++serial);
    EXPECT_TRUE(PutSimulatedEngine(m_folder));
    WriteScenario("greet 0\n");
}

EngineFixture::~EngineFixture()
{
    if (m_client)
        m_client->StopEngine();
    // The window must let go of the client before the members are destroyed.
    m_main.Serve(nullptr);
}

void EngineFixture::MakeClient(const CdEngineSeams& given)
{
    CdEngineSeams seams = given;
    if (!seams.winExec)
        seams.winExec = RecordedWinExec;
    m_client.reset(new CdEngineClient(m_main.Handle(), m_folder.c_str(), seams));
    m_main.Serve(m_client.get());
}

void EngineFixture::WriteScenario(const std::string& text)
{
    kova::testing::WriteFile(m_folder + "\\tarvex.scenario", text);
}

std::string EngineFixture::EngineLog() const
{
    return kova::testing::ReadFile(m_folder + "\\tarvex.log");
}

int EngineFixture::CountLogLines(const char* prefix) const
{
    std::istringstream lines(EngineLog());
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
        if (line.compare(0, std::strlen(prefix), prefix) == 0)
            ++count;
    return count;
}

bool EngineFixture::WaitForEngine(DWORD boundMs)
{
    return PumpUntil([&] { return m_client->EngineWindow() != nullptr; }, boundMs) != FALSE;
}

// The client of the outside CD/DVD engine (tarvex.exe): starts it, learns its
// window from its greeting, hands it command texts and keeps its replies. All
// of it runs on the main thread; the main window forwards the greeting
// (0x41E) and WM_COPYDATA to OnGreeting and OnCopyData.
#pragma once

#include <windows.h>

#include <string>

#include "CdEngineCommand.h"

enum : UINT {
    kEngineGreeting = 0x41E,  // ping, and the engine's greeting
    kEngineListDevices = 0x41F,
    kEngineSpeedQuery = 0x42A,
    kEngineDeviceTest = 0x42B,
    kEngineDiscQuery = 0x428,
    kEngineNtHello = 0x42F,
};
constexpr LRESULT kEngineAlive = 0x400;
constexpr LRESULT kEngineSuccess = 0x55AA;

// What the client asks of the system, replaceable by tests.
struct CdEngineSeams {
    UINT (*winExec)(const char* commandLine, UINT show) = nullptr;  // null: WinExec
    DWORD (*clockMs)() = nullptr;                                   // null: GetTickCount
    // The English text's translation; null: the text itself.
    const char* (*translate)(const char* english) = nullptr;
    // Null: decided from the Windows version.
    int ntFamily = -1;
    // How long the engine may take to greet, and to answer one message.
    DWORD greetingMs = 5000;
    DWORD answerMs = 10000;
};

class CdEngineClient {
public:
    CdEngineClient(HWND mainWindow, const char* appFolder, const CdEngineSeams& seams = CdEngineSeams());

    // 0 when the engine runs (or already ran), -1 on failure.
    int StartCdEngine();
    // True when the known engine answers the ping.
    bool Ping();

    // Hands the finished command text over; a refused command is not sent and
    // shows a message. The result of the send, or -1.
    LRESULT SendEngineCommand(const CdEngineCommand& block);
    // Sends a query message with the block; the engine's result, or 0 when
    // there is no engine or it did not answer in time.
    LRESULT Query(UINT message, CdEngineCommand* block);
    // Copies the last reply into the block's text.
    int GetEngineReply(CdEngineCommand* block) const;

    // From the main window.
    LRESULT OnGreeting(HWND engine);
    BOOL OnCopyData(const COPYDATASTRUCT* data);

    // At exit.
    void StopEngine();

    HWND EngineWindow() const { return m_engine; }
    const std::string& LastReply() const { return m_reply; }
    const std::string& ProgramPath() const { return m_programPath; }

private:
    void Report(const char* prefix, const char* english) const;
    DWORD Now() const;
    bool IsNtFamily() const;
    // Waits for the greeting, pumping messages; -1 when the application quits.
    int WaitForGreeting();

    HWND m_main;
    std::string m_appFolder;
    CdEngineSeams m_seams;
    HWND m_engine = nullptr;
    std::string m_programPath;
    std::string m_aspiPath;
    std::string m_reply;
    DWORD m_replyKind = 0;
};

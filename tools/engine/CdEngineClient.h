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
    // How long the engine may take to greet, to answer one message, and to
    // end an operation it was told to stop.
    DWORD greetingMs = 5000;
    DWORD answerMs = 10000;
    DWORD stopEndMs = 15000;
};

class CdEngineClient {
public:
    CdEngineClient(HWND mainWindow, const char* appFolder, const CdEngineSeams& seams = CdEngineSeams());

    // 0 when the engine runs (or already ran), -1 on failure.
    int StartCdEngine();
    // True when the known engine answers the ping.
    bool Ping();
    // Whether the engine's program is in the application folder at all.
    bool Installed() const;

    // Every send to the engine is bounded: an engine that does not answer in
    // time (or whose window is gone) is told to end and forgotten, so the
    // next use starts one afresh instead of waiting on it again.

    // Hands the finished command text over; a refused command is not sent and
    // shows a message. True when the engine took the text.
    bool SendEngineCommand(const CdEngineCommand& block);
    // Says why the command was refused: too long, or which name holds the
    // separator.
    void ReportRefusal(const CdEngineCommand& block) const;
    // Sends a query message with the block; the engine's result, or 0 when
    // there is no engine or it did not answer in time.
    LRESULT Query(UINT message, CdEngineCommand* block);
    // Sends a message that names a window to the engine (the dialog or a bar
    // of an operation); true when it was answered in time.
    bool Tell(UINT message, WPARAM window);
    // Posts a message to the engine; false when none is known.
    bool Post(UINT message, WPARAM wParam, LPARAM lParam);
    // Copies the last reply into the block's text.
    int GetEngineReply(CdEngineCommand* block) const;

    // From the main window.
    LRESULT OnGreeting(HWND engine);
    BOOL OnCopyData(const COPYDATASTRUCT* data);

    // At exit, and for an engine that did not end what it was told to stop:
    // it is told to end, and forgotten.
    void StopEngine();

    HWND EngineWindow() const { return m_engine; }
    const CdEngineSeams& Seams() const { return m_seams; }
    const std::string& LastReply() const { return m_reply; }
    const std::string& ProgramPath() const { return m_programPath; }

private:
    const char* Translate(const char* english) const;
    void Report(const char* prefix, const char* english) const;
    // SendMessageTimeout to the engine; false (and the engine ended) when it
    // did not answer in time.
    bool SendBounded(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer);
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

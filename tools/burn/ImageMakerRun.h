// One run of the outside image maker: started as a process of its own with
// its command line, then waited for while the thread's messages are pumped,
// so the dialog it reports to answers its questions and shows its progress.
// The process handle tells when it is gone: one that ends without its 0x423
// has failed, and a stopped one is waited for before its files are touched.
#pragma once

#include <windows.h>

#include <string>

// The messages of the image maker to the dialog named in its command line.
enum : UINT {
    kMakerAsk = WM_USER,        // go on? 0x400 yes, 0 stop
    kMakerMakingImage = 0x465,  // the image is being made
    kMakerFileCounter = 0x466,  // one more file
    kMakerEnd = 0x423,          // wParam 0x55AA success
};
constexpr LRESULT kMakerGoOn = 0x400;
constexpr WPARAM kMakerSuccess = 0x55AA;
// How long the image maker may go without a question before it counts as
// hung: it asks before each file, so this is the time one file may take to
// read and write.
constexpr DWORD kMakerQuietMs = 180000;

class ImageMakerRun {
public:
    enum PumpResult { kEnded, kDied, kQuit, kCalledOff, kSilent };

    ImageMakerRun() = default;
    ~ImageMakerRun();
    ImageMakerRun(const ImageMakerRun&) = delete;
    ImageMakerRun& operator=(const ImageMakerRun&) = delete;

    // Starts the command line hidden; false when no process starts.
    bool Start(const std::string& commandLine);
    // Pumps messages while *busy is set: kEnded once the dialog's end handler
    // cleared it, kDied when the process is gone and its messages are handled
    // with *busy still set, kQuit when the application quits (posted again),
    // kCalledOff when *go (if given) was cleared first: the caller still owes
    // the process a WaitForExit. kSilent when it asked nothing for quietMs
    // (its questions noted by Heard): the caller ends it (WaitForExit(0)) and
    // says so.
    PumpResult Pump(const volatile int* busy, const volatile int* go = nullptr, DWORD quietMs = kMakerQuietMs);
    // The image maker asked its question: it is alive.
    void Heard() { ++m_heard; }
    // After a stop: pumps until the process is gone. One that outlives the
    // bound is ended, so it holds no file the caller deletes next. True when
    // it ended on its own.
    bool WaitForExit(DWORD boundMs);
    bool Running() const;

private:
    void Close();

    HANDLE m_process = nullptr;
    unsigned m_heard = 0;
};

// The image maker walks the folder it is given while it writes the image: an
// image that lies anywhere below that folder would be read back into itself
// as it grows. True when path is the folder or lies below it (names compared
// whole and without case, short names taken as their long ones).
bool IsPathInsideFolder(const std::string& path, const std::string& folder);

// Conversions: the job list's batch handed to the converter player, stopped,
// and the converter made to let go of the jobs' records before they are freed.
#include "KovaApp.h"
#include "KovaAppServices.h"
#include "helpers/PathHelpers.h"
#include "hub/AppServices.h"
#include "MessageWait.h"

#include "NotifyTarget.h"
#include "Player.h"
#include "PlayerEngine.h"
#include "PlayerEvent.h"
#include "tools/ToolEntries.h"
#include "wizard/WizardDlg.h"

namespace {

// An event no handler knows (the player drops it): its deletion on the event
// thread tells that everything posted before it has been handled.
class QueueMarker : public PlayerEvent {
public:
    explicit QueueMarker(HANDLE done) : PlayerEvent(55), done_(done) {}
    ~QueueMarker() override
    {
        ::SetEvent(done_);
        ::CloseHandle(done_);
    }

private:
    HANDLE done_;
};

// How long the main thread waits for the converter to let go of a batch.
const DWORD kReleaseLimitMs = 10000;

}  // namespace

int CKovaApp::StartConverter(ConvertJob* first)
{
    if (!first)
        return -1;
    PlayerEngine* engine = m_services->players.Engine();
    Player* converter = m_services->players.Converter();
    if (!engine || !converter || !converter->IsStarted() || converter->IsQuitting()) {
        // Nobody would ever take the target: it is freed here.
        delete first->target;
        first->target = nullptr;
        return -1;
    }
    engine->SetConversionMode(converter, first->mode);
    engine->PostEvent(converter, kEventStopAndRelease);
    // The converter owns the target from here and deletes it at the end of the
    // batch: the job must not keep it.
    engine->SetNotifyTarget(converter, first->target);
    first->target = nullptr;
    engine->ClearPlayList(converter);
    int added = 0;
    KovaJobService& jobs = KovaJobs();
    for (int i = 0; i < jobs.Count(); ++i) {
        ConvertJob* job = jobs.At(i);
        if (!job || !job->format)
            continue;
        // The limits of the type written (HCOM, SB, WVE, CDR hold one
        // format each) follow the output's name: a record copied from the
        // source (Save As, Extract) still names the source's type.
        CString type = job->output ? GetPathExt(job->output) : CString();
        type.MakeLower();
        job->format->SetFormatName(type);
        job->format->ResetOutputFormat();
        if (engine->AddPlayListItem(converter, job->source, job->output, job->startSecond, job->endSecond,
                                    job->format, nullptr, job->shownOutput))
            ++added;
    }
    // With nothing to play the converter would never report an end.
    if (added == 0) {
        engine->SetNotifyTarget(converter, nullptr);
        return -1;
    }
    engine->PostEvent(converter, kEventPlay);
    return 0;
}

int CKovaApp::StopConverter()
{
    bool stopped = true;
    PlayerEngine* engine = m_services->players.Engine();
    Player* converter = m_services->players.Converter();
    if (engine && converter) {
        engine->PostEvent(converter, kEventStopAndRelease);
        engine->PostEvent(converter, kEventError);
        engine->SetWaveDisplay(converter, nullptr);
        // The converter writes an item's names and counter into the caller's
        // controls as it starts the item: a text it sent just before the stop
        // lands whenever this thread next serves messages, and would overwrite
        // the result the caller shows after the stop. Once the stop is
        // handled, nothing more comes.
        stopped = WaitForConverter(kReleaseLimitMs);
    }
    return stopped ? 0 : -1;
}

int CKovaApp::ShowConvertProgress(LPCSTR title)
{
    KovaToolEntries& tools = KovaTools();
    UINT templateId = 0;
    CDialog* page = tools.NewConvertProgressPage ? tools.NewConvertProgressPage(0, 0, 1, &templateId) : nullptr;
    if (!page)
        return -1;
    CWizardDlg wizard(m_pMainWnd);
    wizard.m_strTitle = title ? title : "";
    wizard.m_nBitmap = 196;
    wizard.AddPage(title, page, templateId);
    wizard.DoModal();
    bool done = tools.IsConvertPageDone && tools.IsConvertPageDone(page);
    delete page;
    return done ? 0 : -1;
}

bool CKovaApp::WaitForConverter(DWORD limitMs)
{
    Player* converter = m_services->players.Converter();
    if (!converter || !converter->IsStarted() || converter->IsQuitting())
        return true;
    HANDLE done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE markerCopy = nullptr;
    if (!done || !::DuplicateHandle(::GetCurrentProcess(), done, ::GetCurrentProcess(), &markerCopy, 0, FALSE,
                                    DUPLICATE_SAME_ACCESS)) {
        if (done)
            ::CloseHandle(done);
        return false;
    }
    // The marker closes its own copy, also when it is handled after this wait
    // ran out.
    if (converter->AcceptEvent(new QueueMarker(markerCopy)) != 0) {
        ::CloseHandle(done);
        return false;
    }
    // The converter's thread sends messages to our windows (the progress bar,
    // the texts): they are served while we wait; posted ones stay queued.
    KovaWait wait;
    wait.handle = done;
    wait.boundMs = limitMs;
    wait.sentOnly = true;
    bool handled = KovaWaitMessages(wait) == KovaWaitEnd::Signalled;
    ::CloseHandle(done);
    return handled;
}

bool CKovaApp::ReleaseConverter()
{
    PlayerEngine* engine = m_services->players.Engine();
    Player* converter = m_services->players.Converter();
    if (!engine || !converter)
        return true;
    // A running item reads its job's record until its pipeline is gone, and a
    // queued Play would build one from the list: stop, empty the list, and
    // wait until the converter has handled both.
    engine->PostEvent(converter, kEventStopAndRelease);
    engine->ClearPlayList(converter);
    return WaitForConverter(kReleaseLimitMs);
}

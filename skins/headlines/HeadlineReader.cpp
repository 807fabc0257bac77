#include "headlines/HeadlineReader.h"

#include "EngineContext.h"
#include "EventTarget.h"
#include "PlayerEvent.h"
#include "Thread.h"

#include <windows.h>

#include <new>

HeadlineReader::HeadlineReader(EngineContext* context, DocumentSource documentSource)
    : player(context ? context->currentPlayer : nullptr), documents(std::move(documentSource))
{
    thread = Thread::CreateThread();
    if (thread && !thread->Create(&HeadlineReader::Entry, this)) {
        delete thread;
        thread = nullptr;
    }
}

HeadlineReader::~HeadlineReader()
{
    {
        MutexLock hold(lock);
        stopping = true;
    }
    wakeUp.Signal();
    if (thread) {
        thread->Join();
        delete thread;
    }
}

int32_t HeadlineReader::ClampInterval(int32_t seconds)
{
    return seconds < kMinInterval ? kMinInterval : seconds > kMaxInterval ? kMaxInterval : seconds;
}

void HeadlineReader::SetSource(const HeadlineSource& newSource)
{
    {
        MutexLock hold(lock);
        source = newSource;
        hasSource = true;
        refreshNow = true;
    }
    wakeUp.Signal();
}

void HeadlineReader::Pause()
{
    MutexLock hold(lock);
    paused = true;
}

void HeadlineReader::Resume()
{
    bool wasPaused;
    {
        MutexLock hold(lock);
        wasPaused = paused;
        paused = false;
        resumed = resumed || wasPaused;
    }
    // Only a paused reader is woken: a wake-up for a running one would cut
    // its next wait short.
    if (wasPaused)
        wakeUp.Signal();
}

bool HeadlineReader::IsPaused()
{
    MutexLock hold(lock);
    return paused;
}

void HeadlineReader::Entry(void* self) { static_cast<HeadlineReader*>(self)->Run(); }

void HeadlineReader::Run()
{
    for (;;) {
        // Wait while paused or without a source; extra wake-ups only bring
        // the thread back here to look again.
        bool refresh;
        for (;;) {
            {
                MutexLock hold(lock);
                if (stopping)
                    return;
                if (!paused && hasSource) {
                    resumed = false;
                    parsing = source;
                    refresh = refreshNow;
                    refreshNow = false;
                    break;
                }
            }
            wakeUp.Wait();
        }
        if (refresh) {
            lastFetch = 0;
            next = 0;
        }
        time_t now = time(nullptr);
        if (lastFetch + ClampInterval(parsing.downloadInterval) < now || texts.empty()) {
            // The document comes from anywhere the theme names: what its
            // reading throws (memory for a huge one) ends this pass, not
            // the program; the next pass fetches again.
            try {
                Fetch();
            } catch (...) {
                texts.clear();
                urls.clear();
            }
            lastFetch = now;
        }
        if (!texts.empty() && player) {
            next %= texts.size();
            const char* link = next < urls.size() ? urls[next].c_str() : "";
            player->AcceptEvent(new (std::nothrow) HeadlineEvent(texts[next].c_str(), link));
            ++next;
        }
        WaitForNextPass(ClampInterval(parsing.changeInterval) * 1000L);
    }
}

// Stopping, a new source or a resume after a pause ends the wait early; a
// wake-up left over from before (a source given before the thread first
// waited) does not.
void HeadlineReader::WaitForNextPass(long milliseconds)
{
    DWORD start = GetTickCount();
    for (;;) {
        long left = milliseconds - static_cast<long>(GetTickCount() - start);
        if (left <= 0)
            return;
        wakeUp.Wait(left);
        MutexLock hold(lock);
        if (stopping || refreshNow || resumed) {
            resumed = false;
            return;
        }
    }
}

void HeadlineReader::PostStatus(const std::string& text)
{
    if (player)
        player->AcceptEvent(new (std::nothrow) TextEvent(kEventStatusText, text.c_str()));
}

int HeadlineReader::Fetch()
{
    PostStatus("Downloading headlines...");
    PostStatus("");
    texts.clear();
    urls.clear();
    path.clear();
    std::string document;
    if (documents && !documents(parsing.url, document))
        document.clear();
    int result = ParseString(document);
    if (result != ParseOk) {
        PostStatus(m_errorText);
        texts.clear();
        urls.clear();
        return result;
    }
    if (urls.size() != texts.size())
        urls.clear();
    return 0;
}

int HeadlineReader::BeginElement(const std::string& name, AttributeSet&)
{
    path += "/" + name;
    return 0;
}

int HeadlineReader::EndElement(const std::string&)
{
    size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        path.erase(slash);
    return 0;
}

int HeadlineReader::PCData(const std::string& text)
{
    if (path == parsing.xmlPath)
        texts.push_back(text);
    else if (path == parsing.xmlUrlPath)
        urls.push_back(text);
    return 0;
}

// The headline reader a theme may ask for: its own thread refreshes a list of
// headline texts and links from a document every DownloadInterval seconds and
// posts one headline every ChangeInterval seconds to the player (Headline
// events), reporting its work as status texts. Nothing fetches the document
// here: it comes through the document seam, which by default hands over no
// text, so the list stays empty.
#pragma once

#include "MarkupParser.h"
#include "theme/ThemeReader.h"

#include "Mutex.h"
#include "Semaphore.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

struct EngineContext;
class EventTarget;
class Thread;

class HeadlineReader : public MarkupParser {
public:
    // The document behind an address; false when there is none.
    typedef std::function<bool(const std::string& url, std::string& document)> DocumentSource;

    // Intervals are held within these bounds (seconds): a zero interval would
    // flood the player's queue, one past 2147 s overflowed the sleep.
    enum { kMinInterval = 1, kMaxInterval = 24 * 60 * 60 };

    explicit HeadlineReader(EngineContext* context, DocumentSource documents = DocumentSource());
    // Stops the thread and waits for it.
    ~HeadlineReader() override;
    HeadlineReader(const HeadlineReader&) = delete;
    HeadlineReader& operator=(const HeadlineReader&) = delete;

    // A new source: the next pass refreshes at once.
    void SetSource(const HeadlineSource& source);
    // The thread blocks at the start of its next pass until Resume.
    void Pause();
    void Resume();
    bool IsPaused();
    // Refreshes the list; 0 or the parser's result. Runs on the reader's thread.
    int Fetch();

    static int32_t ClampInterval(int32_t seconds);

protected:
    int BeginElement(const std::string& name, AttributeSet& attributes) override;
    int EndElement(const std::string& name) override;
    int PCData(const std::string& text) override;

private:
    static void Entry(void* self);
    void Run();
    void PostStatus(const std::string& text);
    void WaitForNextPass(long milliseconds);

    EventTarget* player;
    DocumentSource documents;
    Thread* thread = nullptr;
    Semaphore wakeUp;
    Mutex lock;  // source, paused, stopping
    HeadlineSource source;
    bool paused = false;
    bool stopping = false;
    bool refreshNow = true;
    bool hasSource = false;
    bool resumed = false;  // a paused reader was resumed
    // The thread's own.
    HeadlineSource parsing;
    std::string path;
    std::vector<std::string> texts;
    std::vector<std::string> urls;
    time_t lastFetch = 0;
    size_t next = 0;
};

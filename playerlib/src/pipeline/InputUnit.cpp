// Pipeline: the input unit base and the file input.
#include "InputUnit.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "AudioSpan.h"
#include "EngineContext.h"
#include "EngineResult.h"
#include "LogFile.h"
#include "MediaUrl.h"
#include "Mutex.h"
#include "RegistrySettings.h"
#include "Semaphore.h"
#include "SettingsStore.h"
#include "StreamBuffer.h"
#include "Thread.h"

namespace {

// Supplies the input base's default answers and the file input, which reads a local file or
// standard input ahead of the decoder. SetTo must come first, since opening needs the URL;
// CreateInputBuffer then makes the ring buffer, opens the file and starts one reader thread. The
// thread copies blocks into the ring up to the end of the audio, marks the end of stream there and
// sleeps between checks. The file, its position and the buffered bytes must agree, so the reader,
// Seek, Tell, Clear and Close work on them under lock_.
int MapOpenError(int error)
{
    switch (error) {
    case ENOENT: return kResultCannotOpen;
    case EACCES: return kResultAccessDenied;
    case EINVAL: return kResultInvalidArgument;
    case EMFILE: return kResultTooManyFiles;
    default: return kResultFailure;
    }
}

int64_t FileTell(FILE* file)
{
    // The 64-bit calls are needed because long has 32 bits on Windows, which cannot hold offsets
    // past 2 GB.
    return _ftelli64(file);
}

int FileSeek(FILE* file, int64_t offset, int origin)
{
    return _fseeki64(file, offset, origin);
}

}  // namespace

PMI::PMI(EngineContext* context) : PipelineUnit(context) {}

PMI::~PMI()
{
    std::free(url_);
}

int PMI::SetTo(const char* url)
{
    if (!url)
        return kResultBadArgument;
    // Copied before the old string is freed, so a failed copy keeps the old URL, and passing the
    // current one in is harmless.
    char* copy = strdup(url);
    if (!copy)
        return kResultOutOfMemory;
    std::free(url_);
    url_ = copy;
    return kResultOk;
}

int PMI::Close()
{
    if (ownBuffer_)
        ownBuffer_->Clear();
    return kResultOk;
}

int PMI::Seek(int32_t*, int32_t, int)
{
    // An input that cannot seek, tell or give a length inherits these refusals and need not
    // override them.
    return kResultNotSupported;
}

int PMI::Tell(int32_t*)
{
    return kResultNotSupported;
}

bool PMI::CanHandle(const char*, bool*)
{
    return false;
}

int PMI::GetLength(int32_t*)
{
    return kResultNotSupported;
}

bool PMI::IsStreaming()
{
    return false;
}

bool PMI::Query()
{
    return false;
}

bool PMI::PauseStream(bool)
{
    return false;
}

FileInputDevice::FileInputDevice(EngineContext* context) : PMI(context) {}

FileInputDevice::~FileInputDevice()
{
    // The reader uses file_ and the buffer, so it must be joined before the file is closed.
    // Reaching the end of the data does not end its loop, which is why it is released before the
    // wait.
    ReleaseWorker();
    if (reader_) {
        reader_->Join();
        delete reader_;
        reader_ = nullptr;
    }
    // Standard input is not owned and stays open for the rest of the process.
    if (file_ && ownsFile_)
        std::fclose(file_);
    file_ = nullptr;
}

PMI* NewFileInputDevice(EngineContext* context)
{
    return new (std::nothrow) FileInputDevice(context);
}

void FileInputDevice::EmptyBuffer()
{
    if (ownBuffer_)
        ownBuffer_->Clear();
}

void FileInputDevice::Clear()
{
    {
        MutexLock lock(*lock_);
        // position_ moves only when the seek worked, so it keeps matching the file. The buffer is
        // emptied either way.
        if (file_)
            if (FileSeek(file_, dataStart_, SEEK_SET) == 0)
                position_ = dataStart_;
        EmptyBuffer();
    }
    PMI::Clear();
}

int FileInputDevice::SetTo(const char* url)
{
    if (!url)
        return kResultBadArgument;
    // Unlike the base, this stores what MediaPathCopy makes of the URL, and Open passes that to
    // fopen as it stands.
    char* path = MediaPathCopy(url);
    if (!path)
        return kResultOutOfMemory;
    std::free(url_);
    url_ = path;
    return kResultOk;
}

int FileInputDevice::Close()
{
    MutexLock lock(*lock_);
    if (file_ && ownsFile_)
        std::fclose(file_);
    // With a null file the reader gets zero bytes and marks the end of stream, rather than reading
    // from a closed handle.
    file_ = nullptr;
    EmptyBuffer();
    return kResultOk;
}

const char* FileInputDevice::GetUrl()
{
    return url_ ? url_ : "";
}

int FileInputDevice::Open()
{
    if (!url_)
        return kResultBadArgument;
    // A lone "-" selects standard input. Its size is unknown, so the length is 0 and dataEnd_ is
    // -1, which makes the reader go on until a read comes up short.
    if (std::strcmp(url_, "-") == 0) {
        file_ = stdin;
        position_ = 0;
        ownsFile_ = false;
        length_ = 0;
        dataStart_ = 0;
        dataEnd_ = -1;
        return kResultOk;
    }
    // Cleared so that a failure that sets no errno maps to the general result, not to the cause of
    // some earlier error.
    errno = 0;
    file_ = std::fopen(url_, "rb");
    if (!file_)
        return MapOpenError(errno);
    ownsFile_ = true;

    FindAudioSpan(file_, &dataStart_, &dataEnd_);
    // The length is the offset where the audio ends, so tags at the front count towards it. It is
    // capped to fit 32 bits: an end at 3,000,000,000 is given as 2,147,483,647.
    length_ = static_cast<int32_t>(dataEnd_ > INT32_MAX ? INT32_MAX : dataEnd_);
    // Finding the span moved the file position, and the reader's first fread starts wherever the
    // file stands.
    FileSeek(file_, dataStart_, SEEK_SET);
    position_ = dataStart_;
    return kResultOk;
}

namespace {

size_t ReadFileAt(void* source, int64_t offset, uint8_t* buffer, size_t count)
{
    // A failed seek counts as zero bytes read, the same as reading at the end.
    FILE* file = static_cast<FILE*>(source);
    return FileSeek(file, offset, SEEK_SET) == 0 ? std::fread(buffer, 1, count, file) : 0;
}

}  // namespace

void FindAudioSpan(FILE* file, int64_t* start, int64_t* end)
{
    FileSeek(file, 0, SEEK_END);
    FindAudioSpanIn(ReadFileAt, file, FileTell(file), start, end);
}

int FileInputDevice::CreateInputBuffer(StreamBuffer** buffer)
{
    if (!buffer)
        return kResultBadArgument;
    int32_t kb = context_ && context_->settings ? InputBufferKb(context_->settings, kBlockSize / 1024)
                                                : kDefaultInputBufferKb;
    StreamBuffer* ring = new (std::nothrow) StreamBuffer(static_cast<uint32_t>(kb) * 1024, kOverflowSize, context_);
    if (!ring)
        return kResultOutOfMemory;
    // Installed before the thread starts, because the reader takes its buffer from ownBuffer_. If
    // opening fails, the ring remains the unit's buffer, but the caller's pointer is not set.
    SetOwnBuffer(ring);

    int result = Open();
    if (result == kResultOk)
        result = StartBufferThread();
    if (result != kResultOk) {
        // A missing file is reported too: the item must not wait for data that
        // never comes.
        ReportError("%s:%s", GetUrl(), Text("Read media file Error!"));
        return result;
    }
    *buffer = ownBuffer_;
    return kResultOk;
}

int FileInputDevice::StartBufferThread()
{
    // A second call keeps the running reader, as two threads would share one file position.
    if (reader_)
        return kResultOk;
    Thread* thread = Thread::CreateThread();
    if (!thread)
        return kResultNoThread;
    if (!thread->Create(ReaderThread, this)) {
        delete thread;
        return kResultNoThread;
    }
    // Stored only once the thread has started, so the destructor never joins one that did not.
    reader_ = thread;
    return kResultOk;
}

void FileInputDevice::ReaderThread(void* self)
{
    static_cast<FileInputDevice*>(self)->ReadLoop();
}

void FileInputDevice::ReadLoop()
{
    // A true answer from Sleep or WaitWhilePaused tells the thread to leave.
    if (!Sleep()) {
        while (!exiting_) {
            if (WaitWhilePaused())
                break;
            StreamBuffer* buffer = ownBuffer_;
            // At the end of the data the thread stays alive, and reads on once the buffer no
            // longer reports its end.
            if (!buffer || buffer->IsEndOfStream()) {
                if (Sleep())
                    break;
                continue;
            }
            // A block is reserved, read and committed under the lock: a seek
            // empties the buffer under it too, so no block read at the old
            // position lands after the seek, and none at the new one is lost.
            lock_->Acquire(-1);
            void* span = nullptr;
            int result = buffer->BeginWrite(&span, kBlockSize);
            if (result != kResultOk) {
                // Released before sleeping, or a seek would have to wait for as long as the reader
                // sleeps.
                lock_->Release();
                if (result == kResultShuttingDown)
                    break;
                if (Sleep())
                    break;
                continue;
            }
            size_t want = kBlockSize;
            // Trims the last block so that a trailing tag is not passed on as audio. With dataEnd_
            // 100000 and position_ 98304, 1696 bytes are left to read; at or past the end, none
            // are.
            if (dataEnd_ >= 0 && file_) {
                int64_t left = position_ < dataEnd_ ? dataEnd_ - position_ : 0;
                if (left < static_cast<int64_t>(want))
                    want = static_cast<size_t>(left);
            }
            size_t got = file_ && want > 0 ? std::fread(span, 1, want, file_) : 0;
            position_ += got;
            bool failed = buffer->EndWrite(static_cast<uint32_t>(got)) != 0;
            // Compared with the full block, not with want, so a trimmed block ends the stream too.
            // Audio that ends exactly on a block boundary takes one more pass, which reads
            // nothing. Marking the end under the lock keeps a seek from slipping in between the
            // short read and the mark.
            if (!failed && got < kBlockSize)
                buffer->SetEndOfStream(true);
            lock_->Release();
            if (failed)
                break;
        }
    }
    MarkWorkerGone();
    if (context_ && context_->log)
        context_->log->Log(kLogInput, "PMI: filebuffer thread exit\n");
}

int FileInputDevice::Tell(int32_t* position)
{
    if (!position)
        return kResultBadArgument;
    MutexLock lock(*lock_);
    int64_t at = file_ ? position_ : -1;
    if (at < 0) {
        *position = static_cast<int32_t>(at);
        return kResultPositionError;
    }
    // The file is ahead of the decoder by what is still buffered: at 40960 with 16384 bytes
    // waiting, the answer is 24576.
    uint32_t buffered = ownBuffer_ ? ownBuffer_->GetCount() : 0;
    *position = static_cast<int32_t>(at - buffered);
    return kResultOk;
}

int FileInputDevice::Seek(int32_t* position, int32_t offset, int origin)
{
    // Asking for the position must not take the seek path, which would throw the buffered bytes
    // away.
    if (offset == 0 && origin == SEEK_CUR)
        return Tell(position);
    {
        MutexLock lock(*lock_);
        // Offsets count from the start of the file, not of the audio, so a caller with an audio
        // offset must add DataStart() first.
        int result = file_ ? FileSeek(file_, offset, origin) : -1;
        int64_t at = result == 0 ? FileTell(file_) : -1;
        if (at >= 0)
            position_ = at;
        else if (result == 0)
            result = -1;
        // The bytes still buffered belong to the old position.
        EmptyBuffer();
        if (result != 0) {
            if (position)
                *position = result < 0 ? result : -1;
            return kResultPositionError;
        }
    }
    // The block above has released the lock, which Tell takes for itself.
    return Tell(position);
}

bool FileInputDevice::CanHandle(const char* url, bool* flag)
{
    // Exactly these seven characters: the player matches protocols as written.
    if (!url || std::strncmp(url, "file://", 7) != 0)
        return false;
    if (flag)
        *flag = false;
    return true;
}

int FileInputDevice::GetLength(int32_t* length)
{
    // Standard input gives 0 here with a success result, so 0 can mean an unknown length.
    if (length)
        *length = length_;
    return kResultOk;
}

bool FileInputDevice::IsStreaming()
{
    return false;
}

bool FileInputDevice::Query()
{
    return false;
}

bool FileInputDevice::PauseStream(bool)
{
    return false;
}

std::vector<std::string>* FileInputDevice::GetProtocols()
{
    return new (std::nothrow) std::vector<std::string>{"file"};
}

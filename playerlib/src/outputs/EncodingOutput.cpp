// Outputs: the encoding output.
#include "EncodingOutput.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "EngineContext.h"
#include "EngineResult.h"
#include "ConversionDecoder.h"
#include "DecoderUnit.h"
#include "LogFile.h"
#include "PlayerEvent.h"
#include "StreamBuffer.h"
#include "Mutex.h"
#include "Semaphore.h"
#include "Thread.h"
#include "UnitRegistration.h"
#include "WaveDisplay.h"
#include "audrel.h"

namespace {

const int kInitFailed = 3;
char g_defaultComment[] = "KOVA";

// The full, long, lower-case form of a path, for comparing two names of one file.
std::string CanonicalPath(const char* path)
{
    char full[MAX_PATH * 4];
    DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    std::string result = n > 0 && n < sizeof full ? std::string(full, n) : std::string(path);
    for (char& c : result)
        if (c == '/')
            c = '\\';
    // 8.3 names: the long form of the file, or of its folder when the file is new.
    char longer[MAX_PATH * 4];
    n = GetLongPathNameA(result.c_str(), longer, sizeof longer);
    if (n > 0 && n < sizeof longer) {
        result.assign(longer, n);
    } else {
        size_t slash = result.find_last_of('\\');
        if (slash != std::string::npos) {
            std::string folder = result.substr(0, slash);
            n = GetLongPathNameA(folder.c_str(), longer, sizeof longer);
            if (n > 0 && n < sizeof longer)
                result = std::string(longer, n) + result.substr(slash);
        }
    }
    CharLowerBuffA(&result[0], static_cast<DWORD>(result.size()));
    return result;
}

bool SameFile(const char* a, const char* b)
{
    return CanonicalPath(a) == CanonicalPath(b);
}

}  // namespace

PMO* NewAudiosFileOuputDevice(EngineContext* context)
{
    return new (std::nothrow) AudiosFileOuputDevice(context);
}

AudiosFileOuputDevice::AudiosFileOuputDevice(EngineContext* context) : PMO(context)
{
    StartWorker(WorkerEntry);
}

AudiosFileOuputDevice::~AudiosFileOuputDevice()
{
    MarkExiting();
    pauseSemaphore_->Signal();
    sleepSemaphore_->Signal();
    JoinWorker();
    FinishUnlessMerging();
    ShutDownChain();
}

void AudiosFileOuputDevice::Pause()
{
    PMO::Pause();
}

void AudiosFileOuputDevice::Resume()
{
    PMO::Resume();
}

void AudiosFileOuputDevice::Clear()
{
    PMO::Clear();
}

int AudiosFileOuputDevice::GetVolume(int32_t* left, int32_t* right)
{
    if (left)
        *left = -1;
    if (right)
        *right = -1;
    return kResultOk;
}

int AudiosFileOuputDevice::SetVolume(int32_t, int32_t)
{
    return kResultOk;
}

int AudiosFileOuputDevice::PauseDevice(bool)
{
    return kResultOk;
}

bool AudiosFileOuputDevice::IsMp3Name(const std::string& path)
{
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot))
        return false;
    return _stricmp(path.c_str() + dot + 1, "mp3") == 0;
}

std::string AudiosFileOuputDevice::OutputNameFor(const char* source, const char* target)
{
    std::string name = target ? target : "";
    if (!source || !*source || name.empty() || !SameFile(source, name.c_str()))
        return name;
    // Never the source itself: "song.wav" becomes "songkv.wav", "songkv2.wav", ...
    size_t dot = name.find_last_of('.');
    size_t slash = name.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot))
        dot = name.size();
    std::string stem = name.substr(0, dot), extension = name.substr(dot);
    for (int i = 1;; ++i) {
        std::string candidate = stem + "kv" + (i > 1 ? std::to_string(i) : std::string()) + extension;
        if (GetFileAttributesA(candidate.c_str()) == INVALID_FILE_ATTRIBUTES && !SameFile(source, candidate.c_str()))
            return candidate;
    }
}

bool AudiosFileOuputDevice::Merging() const
{
    return jobs_ && jobs_->mode == 1;
}

int AudiosFileOuputDevice::Init(const OutputFormat* format)
{
    if (!format || format->channels <= 0 || format->sampleRate <= 0 || format->bits <= 0)
        return kInitFailed;
    CriticalSectionLock lock(writerLock_);
    path_ = OutputNameFor(decoder_ ? decoder_->InputName() : "", decoder_ ? decoder_->OutputName() : "");
    // A name of the item's own stands for the working name in every message;
    // a name made beside the source is the one the user gets, and is shown.
    const std::string shown = decoder_ ? decoder_->ShownOutputName() : "";
    shown_ = decoder_ && shown != decoder_->OutputName() ? shown : path_;
    sampleRate_ = static_cast<uint32_t>(format->sampleRate);
    blockSize_ = static_cast<uint32_t>(format->blockSize);
    frameBytes_ = static_cast<uint32_t>(format->bits / 8 * format->channels);
    if (blockSize_ == 0 || frameBytes_ == 0 || path_.empty())
        return kInitFailed;
    kind_ = IsMp3Name(path_) ? 1 : 0;
    inputBits_ = format->bits;
    mergeIndex_ = job_ ? job_->mergeLink : -1;

    bool reused = writer_ != nullptr;
    if (!writer_ && Merging() && jobs_->mergeWriter) {
        writer_ = jobs_->mergeWriter;
        reused = true;
    }
    if (!writer_) {
        writer_ = new (std::nothrow) CAudrel;
        if (!writer_)
            return kInitFailed;
        if (Merging()) {
            jobs_->mergeWriter = writer_;
            jobs_->mergePath = path_;
            jobs_->mergeKind = kind_;
        }
    }
    created_ = created_ || reused;
    int result = kind_ == 1 ? InitEncoder(format, reused) : InitWriter(format, reused);
    if (result != kResultOk) {
        NoteReason();
        return result;
    }
    initialised_ = true;
    StartWaveDisplay(format->channels, static_cast<uint32_t>(format->sampleRate), format->bits);
    return kResultOk;
}

int AudiosFileOuputDevice::InitWriter(const OutputFormat* format, bool reused)
{
    CAudrel& w = *writer_;
    w.initInformat();
    w.informat.rate = format->sampleRate;
    // 8-bit PCM is widened to words before it is written (an odd count of
    // bytes cannot be handed over as words), so the writer always takes words.
    w.informat.size = kSizeWord;
    w.informat.encoding = kEncSigned;
    w.informat.channels = format->channels;
    w.informat.swap = 0;
    w.informat.errorCode = 0;
    if (!reused) {
        if (w.WriteToFile(path_.c_str()) != 0)
            return kInitFailed;
        created_ = true;
        const MediaFileInfo* job = job_;
        w.outformat.comment = job ? const_cast<char*>(job->comment) : g_defaultComment;
        w.outformat.channels = job && job->channels > 0 ? job->channels : format->channels;
        w.outformat.size = job && job->bits > 0 ? job->bits / 8 : format->bits / 8;
        w.outformat.rate = job && job->rate > 0 ? job->rate : format->sampleRate;
    }
    // A later item of a merge keeps the file's format: the writer's own rate
    // and channel effects convert it, so no item lands raw under another's header.
    float volume = job_ ? job_->volume : 1.0f;
    if (volume != 1.0f || reused)
        w.AdjustVolume(volume > 0.0f ? volume : 1.0f);
    if (w.PrepareToWrite(0, nullptr) != 0)
        return kInitFailed;
    if (job_ && job_->id3v1)
        w.WriteAudioMetaData(job_->id3v1, 1);
    if (!reused && w.WriteAudioHeader() != 0)
        return kInitFailed;
    return kResultOk;
}

int AudiosFileOuputDevice::InitEncoder(const OutputFormat* format, bool reused)
{
    CAudrel& w = *writer_;
    if (reused) {
        // A later item of a merge: this output is new, the encoder is the
        // first item's and keeps its rate and channels. The item's PCM is
        // converted to them on the way in.
        if (w.MP3SetInputFormat(format->sampleRate, format->channels) != 0) {
            if (context_ && context_->log)
                context_->log->Error("merge: %s cannot take %d Hz, %d channels", path_.c_str(), format->sampleRate,
                                     format->channels);
            return kInitFailed;
        }
        return kResultOk;
    }
    w.MP3InitInfo(0, nullptr);
    Mp3EncoderSettings& m = w.mp3Settings;
    m.sampleCount = Mp3EncoderSettings::kSamplesUnknown;
    // The encoder takes two channels at most: a source of more (4.0, 5.1) is
    // mixed down to stereo on its way in, once the stream runs.
    const bool mixdown = format->channels > 2;
    m.inChannels = mixdown ? 2 : format->channels;
    m.inRate = format->sampleRate;
    MediaFileInfo* job = job_;
    if (job && job->quality <= 0)
        job->quality = 5;
    m.quality = job ? job->quality : 5;
    m.outRate = job && job->rate > 0 ? job->rate : format->sampleRate;
    int targetChannels = job && job->channels > 0 ? job->channels : format->channels;
    m.modeFixed = 0;
    if (format->channels == 1) {
        m.mode = 3;
        m.outChannels = 1;
    } else if (targetChannels >= 2) {
        // A record of the source's own four or six channels asks for as many
        // as an MP3 file holds.
        m.mode = 1;
        m.outChannels = 2;
    } else {
        m.mode = 3;
        m.outChannels = 1;
        m.modeFixed = 1;
    }
    m.errorProtection = 1;
    m.original = 1;
    m.copyright = 0;
    m.emphasis = 0;
    if (job && job->id3v1) {
        m.errorProtection = job->id3v1->crc ? 1 : 0;
        m.original = job->id3v1->original ? 1 : 0;
        m.emphasis = job->id3v1->emphasis ? 1 : 0;
        m.copyright = job->id3v1->copyrightBit ? 1 : 0;
    }
    if (w.MP3SetParams() != 0 || w.MP3WriteTo(path_.c_str()) != 0)
        return kInitFailed;
    created_ = true;
    if (mixdown && w.MP3SetInputFormat(format->sampleRate, format->channels) != 0)
        return kInitFailed;
    return kResultOk;
}

namespace {

// Ends a writer's stream without tags; false when the file is not complete.
bool CloseWriter(CAudrel* writer, int32_t kind)
{
    return kind == 1 ? writer->MP3EncodeFinish() == 0 : writer->EndWriting() >= 0;
}

}  // namespace

// What the writer said of its failure, for the message that reports it.
void AudiosFileOuputDevice::NoteReason()
{
    reason_.clear();
    if (!writer_ || !writer_->outformat.errorText[0])
        return;
    std::string said = writer_->outformat.errorText;
    // The writer names the file it was given: the working name.
    if (shown_ != path_)
        for (size_t at = said.find(path_); at != std::string::npos; at = said.find(path_, at + shown_.size()))
            said.replace(at, path_.size(), shown_);
    reason_ = " (" + said + ")";
}

void DiscardMerge(ConversionJobs* jobs)
{
    if (!jobs || !jobs->mergeWriter)
        return;
    CloseWriter(jobs->mergeWriter, jobs->mergeKind);
    delete jobs->mergeWriter;
    jobs->mergeWriter = nullptr;
    if (!jobs->mergePath.empty())
        DeleteFileA(jobs->mergePath.c_str());
    jobs->mergePath.clear();
}

void AudiosFileOuputDevice::Abandon()
{
    CriticalSectionLock lock(writerLock_);
    if (writer_) {
        CloseWriter(writer_, kind_);
        if (jobs_ && jobs_->mergeWriter == writer_) {
            jobs_->mergeWriter = nullptr;
            jobs_->mergePath.clear();
        }
        delete writer_;
        writer_ = nullptr;
    }
    initialised_ = false;
    if (created_)
        DeleteFileA(path_.c_str());
    created_ = false;
}

int AudiosFileOuputDevice::Finish()
{
    CriticalSectionLock lock(writerLock_);
    if (!writer_)
        return kResultOk;
    CAudrel* writer = writer_;
    writer_ = nullptr;
    // A writer that never started (its Init failed, which says so itself)
    // has no file to complete: its failing end is no second error.
    bool started = initialised_;
    initialised_ = false;
    if (jobs_ && jobs_->mergeWriter == writer) {
        jobs_->mergeWriter = nullptr;
        jobs_->mergePath.clear();
    }
    bool ok = true;
    if (kind_ == 1) {
        ok = writer->MP3EncodeFinish() == 0;
        // The quality byte ends a stream that ran: opened for appending, the
        // name of an encoder that never started would become a file of one
        // byte, taken for a finished conversion.
        FILE* file = created_ ? fopen(path_.c_str(), "a+b") : nullptr;
        if (file) {
            unsigned char quality = static_cast<unsigned char>(job_ ? job_->quality : 5);
            ok = fwrite(&quality, 1, 1, file) == 1 && ok;
            ok = fclose(file) == 0 && ok;
        } else {
            ok = false;
        }
    } else {
        ok = writer->EndWriting() >= 0;
    }
    std::string extension;
    size_t dot = path_.find_last_of('.');
    if (dot != std::string::npos)
        extension = path_.substr(dot + 1);
    CharUpperBuffA(&extension[0], static_cast<DWORD>(extension.size()));
    writer->outformat.filename = const_cast<char*>(path_.c_str());
    writer->outformat.filetype = dot != std::string::npos ? &extension[0] : nullptr;
    if (ok && job_ && job_->id3v1)
        writer->WriteAudioMetaData(job_->id3v1, 1);
    if (ok && job_ && job_->id3v2)
        writer->WriteAudioMetaData(job_->id3v2, 2);
    writer->outformat.filename = nullptr;
    writer->outformat.filetype = nullptr;
    delete writer;
    if (!ok && started)
        ReportError("%s:%s", shown_.c_str(), Text("Write disk Error!"));
    return kResultOk;
}

int AudiosFileOuputDevice::FinishUnlessMerging()
{
    if (Merging() && mergeIndex_ != -1)
        return 0;
    if (!writer_)
        return 0;
    Finish();
    return 1;
}

void AudiosFileOuputDevice::UpdateTime()
{
    if (sampleRate_ == 0 || frameBytes_ == 0)
        return;
    uint64_t seconds = bytesWritten_ / (static_cast<uint64_t>(frameBytes_) * sampleRate_);
    if (static_cast<int64_t>(seconds) <= lastSecond_)
        return;
    int32_t s = static_cast<int32_t>(seconds);
    PostEvent(new (std::nothrow) MediaTimeEvent(s / 3600, s % 3600 / 60, s % 60, static_cast<float>(s)));
    lastSecond_ = s;
}

void AudiosFileOuputDevice::EndOfTrack()
{
    FinishUnlessMerging();
    MarkExiting();
}

void AudiosFileOuputDevice::WorkerEntry(void* self)
{
    static_cast<AudiosFileOuputDevice*>(self)->WorkerThread();
}

void AudiosFileOuputDevice::WorkerThread()
{
    pauseSemaphore_->Wait(-1);
    std::vector<short> words;  // 8-bit PCM widened for the encoder
    while (!exiting_) {
        if (WaitWhilePaused())
            return;
        EventStreamBuffer* buffer = static_cast<EventStreamBuffer*>(inputBuffer_);
        if (!buffer) {
            IsExiting();
            continue;
        }
        if (!initialised_) {
            EarlyEvent early = TakeEarlyEvent(buffer);
            if (early == EarlyEvent::OpenFailed) {
                // What the failed Init made goes: no part of a file stays.
                Abandon();
                ReportError("00:%s:%s%s", shown_.c_str(), Text("Init output Error!"), reason_.c_str());
            }
            if (early == EarlyEvent::OpenFailed || early == EarlyEvent::Ended)
                return;
            continue;
        }
        void* span = nullptr;
        uint32_t n = blockSize_;
        int result = buffer->BeginRead(&span, n);
        if (result == kResultEventDue && buffer->GetCount() > 0 && buffer->GetCount() < n) {
            // The short last block before an event: written, not dropped.
            n = buffer->GetCount() / frameBytes_ * frameBytes_;
            result = n > 0 ? buffer->BeginRead(&span, n) : kResultEventDue;
        }
        if (result == kResultNotEnoughData) {
            blocksSinceWake_ = 0;
            if (decoder_)
                decoder_->Wake();
            IsExiting();
            continue;
        }
        if (result == kResultEventDue) {
            PlayerEvent* event = buffer->GetEvent();
            if (!event)
                continue;
            switch (event->code) {
            case kStreamOutputInfo: {
                int initResult = Init(&static_cast<OutputInfoEvent*>(event)->format);
                delete event;
                if (initResult != kResultOk) {
                    Abandon();
                    ReportError("01:%s:%s%s", shown_.c_str(), Text("Init output Error!"), reason_.c_str());
                    return;
                }
                break;
            }
            case kStreamPauseOutput:
                PauseDevice(true);
                delete event;
                break;
            case kStreamTimestamp:
                UpdateTime();
                delete event;
                break;
            case kStreamEndOfStream:
            case kStreamDecoderQuit:
                EndOfTrack();
                delete event;
                PostEvent(new (std::nothrow) PlayerEvent(kEventTrackEnd));
                return;
            default:
                delete event;
                break;
            }
            continue;
        }
        if (result == kResultShuttingDown)
            return;
        if (result != kResultOk) {
            Finish();
            ReportError("%s:%s", shown_.c_str(), Text("Output media internal Error!"));
            if (context_ && context_->log)
                context_->log->Error("Output media internal Error!");
            return;
        }
        if (paused_ || exiting_)
            continue;
        int written;
        {
            CriticalSectionLock lock(writerLock_);
            if (!writer_)
                return;  // finished from outside (a stopped conversion)
            short* data = static_cast<short*>(span);
            int count = static_cast<int>(n / 2);
            if (inputBits_ == 8) {
                const unsigned char* bytes = static_cast<const unsigned char*>(span);
                words.resize(n);
                for (uint32_t i = 0; i < n; ++i)
                    words[i] = static_cast<short>((bytes[i] - 128) * 256);
                data = words.data();
                count = static_cast<int>(n);
            }
            written = kind_ == 1 ? writer_->MP3EncodeBuffer(data, count) : writer_->WriteAudioData(data, count);
            if (written < 0)
                NoteReason();
        }
        if (written < 0) {
            // Said once, here: the close that follows fails for the same reason.
            initialised_ = false;
            Finish();
            ReportError("%s:%s%s", shown_.c_str(), Text("Write disk Error!"), reason_.c_str());
            return;
        }
        bytesWritten_ += n;
        buffer->EndRead(n);
        FeedWaveDisplay(span, n);
        // The decoder refills a drained quarter in one run: waking it after every
        // block would trade the two threads back and forth for each block.
        uint32_t quarter = buffer->GetSize() / blockSize_ / 4;
        if (decoder_ && ++blocksSinceWake_ >= static_cast<int32_t>(quarter > 0 ? quarter : 1)) {
            blocksSinceWake_ = 0;
            decoder_->Wake();
        }
        BufferStatus();
    }
}

namespace {

void* MakeConverterDecoder(EngineContext* context)
{
    return NewAudiosInputFormat(context);
}

void* MakeConverterOutput(EngineContext* context)
{
    return NewAudiosFileOuputDevice(context);
}

}  // namespace

bool RegisterConverterUnits()
{
    return SetUnitFactory("AudiosInputFormat", MakeConverterDecoder) &&
           SetUnitFactory("AudiosFileOuputDevice", MakeConverterOutput);
}

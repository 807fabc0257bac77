// Decoders: the decoder through the conversion class.
#include "ConversionDecoder.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "EngineContext.h"
#include "EngineResult.h"
#include "LogFile.h"
#include "PlayerEvent.h"
#include "RegistrySettings.h"
#include "Semaphore.h"
#include "SettingsStore.h"
#include "StreamBuffer.h"
#include "Thread.h"
#include "audrel.h"

namespace {

// A starting capacity; InitOutput resizes the ring once the block size is known.
const uint32_t kInitialRing = 0xFC00;
// The conversion class reads through a buffer of 4096 samples.
const int32_t kReadLimitSamples = 4096;

}  // namespace

LMC* NewAudiosInputFormat(EngineContext* context)
{
    return new (std::nothrow) AudiosInputFormat(context);
}

AudiosInputFormat::AudiosInputFormat(EngineContext* context) : LMC(context)
{
    decodeInfo_.reportErrors = true;
}

AudiosInputFormat::~AudiosInputFormat()
{
    // The exit mark comes first, then both semaphores, so that the thread wakes from a pause or a
    // sleep and finds it must leave. The reader is deleted after the join because the thread reads
    // through it.
    if (thread_) {
        MarkExiting();
        pauseSemaphore_->Signal();
        sleepSemaphore_->Signal();
        thread_->Join();
        delete thread_;
    }
    if (audrel_) {
        audrel_->EndReading();
        delete audrel_;
    }
}

// Can be called again: the buffer and the thread are made once and then kept. The thread begins
// asleep in DecodeThread, so the file is not opened here.
int AudiosInputFormat::InitDecoder(StreamBuffer* input, EventStreamBuffer** output)
{
    inputBuffer_ = input;
    if (!ownBuffer_) {
        EventStreamBuffer* buffer = new (std::nothrow) EventStreamBuffer(kInitialRing, 0, context_);
        if (!buffer)
            return kResultOutOfMemory;
        SetOwnBuffer(buffer);
    }
    if (!thread_) {
        thread_ = Thread::CreateThread();
        if (!thread_ || !thread_->Create(ThreadEntry, this)) {
            // Dropped on failure, so that a later call can try again and the destructor does not
            // join a thread that never ran.
            delete thread_;
            thread_ = nullptr;
            return kResultNoThread;
        }
    }
    if (output)
        *output = OutputBuffer();
    return kResultOk;
}

void AudiosInputFormat::SetPMO(PMO* output)
{
    output_ = output;
}

int AudiosInputFormat::SetEqualizerOn(bool)
{
    return kResultOk;
}

int AudiosInputFormat::SetEqualizerData(const float*, float)
{
    return kResultOk;
}

int AudiosInputFormat::SetDecodeInfo(const DecodeInfo* info)
{
    if (info)
        decodeInfo_ = *info;
    return kResultOk;
}

std::vector<std::string>* AudiosInputFormat::GetExtensions()
{
    return new (std::nothrow) std::vector<std::string>{"AC3", "AIFF", "AIF", "AL",  "AU",  "AVR", "CDR", "CVS",
                                                       "DAT", "HCOM", "MPG", "OGG", "RAW", "SB",  "SF",  "SL",
                                                       "SMP", "SND",  "SPH", "SW",  "WAV", "WMA", "VOB", "VOC"};
}

// Replaces the reader with a new one and reads the header. The PCM sizes, the length and the seeks
// all work from this reader, so this has to succeed first. A header without channels or rate is
// refused because block sizes and times are computed from them.
int AudiosInputFormat::CanDecode()
{
    delete audrel_;
    audrel_ = new (std::nothrow) CAudrel;
    if (!audrel_)
        return kResultOutOfMemory;
    LogFile* log = context_ ? context_->log : nullptr;
    if (audrel_->GetFromFile(InputName(), 0, nullptr) != 0) {
        if (log)
            log->Error("Unable get from file!");
        return kResultCannotOpen;
    }
    if (audrel_->ReadAudioHeader() != 0 || audrel_->informat.channels <= 0 || audrel_->informat.rate <= 0) {
        if (log)
            log->Error("error in read header!");
        return kResultCannotOpen;
    }
    return kResultOk;
}

int32_t AudiosInputFormat::PcmSampleBytes() const
{
    // 8-bit input stays at one byte per sample; wider input, such as 24-bit or float, is counted
    // as 16-bit.
    return audrel_ && audrel_->informat.size == kSizeByte ? 1 : 2;
}

int32_t AudiosInputFormat::PcmFrameBytes() const
{
    return audrel_ ? PcmSampleBytes() * std::max(1, audrel_->informat.channels) : 0;
}

namespace {

// Bytes the file stores for one sample as it is delivered (16-bit for all but
// 8-bit linear): a GSM frame holds 160 samples in 33 bytes.
double StoredBytesPerSample(const SoundFormatRecord& in)
{
    // The encoding decides first; the sample size is looked at for encodings not listed here.
    switch (in.encoding) {
    case kEncULaw:
    case kEncALaw:
        return 1.0;
    case kEncAdpcm:
    case kEncImaAdpcm:
        return 0.5;
    case kEncGsm:
        return 33.0 / 160.0;
    default:
        break;
    }
    switch (in.size) {
    case kSizeByte:
        return 1.0;
    case kSize24:
        return 3.0;
    case kSizeLong:
    case kSizeFloat:
        return 4.0;
    case kSizeDouble:
        return 8.0;
    default:
        return 2.0;
    }
}

}  // namespace

// The stream's length in PCM bytes as far as it is known: the plug-in's figures,
// or the file's size (which counts the header) scaled from the width it stores
// to the width delivered, so that a u-law or 24-bit file's time is its own.
int64_t AudiosInputFormat::PcmLength() const
{
    if (!audrel_)
        return 0;
    char type[32] = {};
    // One byte less than the zeroed array is copied, so a long type name still ends in a null.
    if (audrel_->informat.filetype)
        strncpy(type, audrel_->informat.filetype, sizeof type - 1);
    // For a plug-in's file, outformat.size and outformat.encoding are factors of the length, not a
    // sample width and a coding. The cast comes first so that the product is formed in 64 bits.
    if (audrel_->IsPluginFile(type) != -1)
        return static_cast<int64_t>(audrel_->outformat.size) * 1024 * audrel_->outformat.encoding;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(InputName(), GetFileExInfoStandard, &data))
        return 0;
    int64_t bytes = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // A 24-bit file of 300000 bytes counts as 300000 * 2 / 3 = 200000 bytes of PCM.
    return static_cast<int64_t>(static_cast<double>(bytes) * PcmSampleBytes() / StoredBytesPerSample(audrel_->informat));
}

// The argument is not used: the answer is for the file CanDecode opened, and 0 before that.
// Fractions are cut, so 200000 bytes at 176400 a second give 1.
int32_t AudiosInputFormat::GetTotalTime(const char*)
{
    if (!audrel_)
        return 0;
    int64_t perSecond = static_cast<int64_t>(PcmFrameBytes()) * audrel_->informat.rate;
    if (perSecond <= 0)
        return 0;
    return static_cast<int32_t>(PcmLength() / perSecond);
}

int AudiosInputFormat::ChangePosition(int32_t frame)
{
    // A frame outside the stream is ignored and still reported as done. Before ExtractMediaInfo
    // the total is -1, so no seek gets past this test.
    if (!audrel_ || frame < 0 || frame > totalFrames_ || blockBytes_ <= 0)
        return kResultOk;
    int64_t offset = static_cast<int64_t>(frame) * blockBytes_;
    // The reader takes an int. With 4608-byte blocks, frame 466033 is the last one whose offset
    // fits. The counters below change after the move has worked, so a failed seek leaves them as
    // they were.
    if (offset > 0x7FFFFFFF || audrel_->MoveReadPointer(static_cast<int>(offset)) < 0)
        return kResultPositionError;
    frameCounter_ = frame;
    position_ = offset;
    return kResultOk;
}

int AudiosInputFormat::ExtractMediaInfo()
{
    if (!audrel_)
        return kResultFailure;
    const SoundFormatRecord& in = audrel_->informat;
    int32_t frameBytes = PcmFrameBytes();
    // One block: 1152 samples of stereo, half of that per channel otherwise,
    // within the conversion class's read buffer and always whole sample frames.
    int32_t block = in.channels == 2 ? PcmSampleBytes() * 1152 * 2 : PcmSampleBytes() * 1152 * in.channels / 2;
    // Rounded down to whole sample frames. For 16-bit stereo the block is 4608 bytes under a limit
    // of 8192. Eight channels would want 9216 and get 8192. The max below keeps at least one
    // sample frame in a block.
    int32_t limit = kReadLimitSamples * PcmSampleBytes() / frameBytes * frameBytes;
    block = std::max(frameBytes, std::min(block / frameBytes * frameBytes, limit));
    blockBytes_ = block;
    double perSecond = static_cast<double>(frameBytes) * in.rate;
    int64_t length = PcmLength();
    totalFrames_ = static_cast<int32_t>(std::min<int64_t>(length / block, 0x7FFFFFFF));
    secondsPerFrame_ = perSecond > 0 ? static_cast<float>(block / perSecond) : 0.0f;
    float total = perSecond > 0 ? static_cast<float>(length / perSecond) : -1.0f;
    MediaInfoEvent* info = new (std::nothrow) MediaInfoEvent(total, InputName());
    if (!info)
        return kResultOutOfMemory;
    info->Attach(new (std::nothrow) TrackInfoEvent(in.rate, in.rate, in.channels, secondsPerFrame_));
    // With no target there is nobody to hand the event to, so it is deleted here.
    if (eventTarget_)
        PostEvent(info);
    else
        delete info;
    return kResultOk;
}

// Needs the block size from ExtractMediaInfo, which it divides by.
int AudiosInputFormat::InitOutput()
{
    const SoundFormatRecord& in = audrel_->informat;
    OutputFormat format;
    format.bits = PcmSampleBytes() * 8;
    format.channels = in.channels;
    format.sampleRate = in.rate;
    format.blockSize = blockBytes_;
    format.samplesPerFrame = blockBytes_ / PcmFrameBytes();
    uint32_t ring = static_cast<uint32_t>(OutputBufferKb(context_ ? context_->settings : nullptr)) * 1024;
    // Cut to whole blocks: 65536 bytes with 4608-byte blocks become 64512, which is 14 blocks.
    ring = ring / blockBytes_ * blockBytes_;
    int result = OutputBuffer()->Resize(ring, 0);
    if (result != kResultOk) {
        ReportError("%s:%s", InputName(), Text("Buffer Error!"));
        if (context_ && context_->log)
            context_->log->Error("Buffer Error! %d", result);
        return result;
    }
    // Queued before the first PCM is written, so the format comes ahead of the audio in the
    // stream.
    QueueStreamEvent(new (std::nothrow) OutputInfoEvent(format));
    return kResultOk;
}

void AudiosInputFormat::ThreadEntry(void* self)
{
    static_cast<AudiosInputFormat*>(self)->DecodeThread();
}

// Queues the end and keeps the thread parked until shutdown. A wake-up that is not a shutdown goes
// back to sleep, so nothing is read after the end.
void AudiosInputFormat::EndOfStreamAndWait()
{
    QueueStreamEvent(new (std::nothrow) PlayerEvent(kStreamEndOfStream));
    while (!PipelineUnit::Sleep()) {
    }
}

void AudiosInputFormat::DecodeThread()
{
    // The thread waits here for its first wake-up and opens the file after it.
    if (PipelineUnit::Sleep())
        return;
    LogFile* log = context_ ? context_->log : nullptr;
    if (CanDecode() != kResultOk) {
        // Said to the user (box, ErrorText and Error): a batch must not end
        // as done while one of its files was never read.
        ReportError("%s:%s", InputName(), Text("Read media file Error!"));
        return;
    }
    int result = ExtractMediaInfo();
    if (result == kResultShuttingDown) {
        QueueEndOfStream();
        return;
    }
    if (result != kResultOk) {
        if (log)
            log->Error("Unable to decode file!");
        if (decodeInfo_.reportErrors) {
            ReportStatus("Init output Error!");
            PostEvent(new (std::nothrow) PlayerEvent(kEventError));
        } else {
            QueueStreamEvent(new (std::nothrow) PlayerEvent(kStreamDecoderQuit));
        }
        return;
    }
    result = InitOutput();
    if (result == kResultShuttingDown) {
        QueueEndOfStream();
        return;
    }
    if (result != kResultOk) {
        if (log)
            log->Error("Read media file Error! %d", result);
        if (!decodeInfo_.reportErrors)
            QueueStreamEvent(new (std::nothrow) PlayerEvent(kStreamDecoderQuit));
        return;
    }
    if (thread_)
        thread_->SetPriority(WorkerPriorityIndex(context_ ? context_->settings : nullptr));

    // An extract is cut at whole sample frames from its times: 10 s to 20 s is
    // exactly ten seconds of audio, not a count of blocks.
    const int32_t frameBytes = PcmFrameBytes();
    const int32_t rate = audrel_->informat.rate;
    // Rounds to the nearest sample frame: 10 s at 44100 Hz and 4 bytes is 1764000. The product is
    // formed in double because a float holds 24 bits, and 600 s is already 26460000 samples.
    auto byteAt = [&](float seconds) {
        return static_cast<int64_t>(std::llround(static_cast<double>(seconds) * rate)) * frameBytes;
    };
    // -1 means read to the end of the file; a cut needs both times set. An end at or before the
    // start yields an empty stream, not an error.
    int64_t end = -1;
    bool empty = startTime_ >= 0.0f && endTime_ >= 0.0f && endTime_ <= startTime_;
    if (startTime_ >= 0.0f && endTime_ >= 0.0f)
        end = byteAt(endTime_);
    if (empty) {
        EndOfStreamAndWait();
        return;
    }
    if (startTime_ > 0.0f) {
        int64_t start = byteAt(startTime_);
        if (start > 0x7FFFFFFF || audrel_->MoveReadPointer(static_cast<int>(start)) < 0) {
            EndOfStreamAndWait();
            return;
        }
        // The byte position stays exact, while the frame counter rounds down to a block: 1764000 /
        // 4608 gives 382.
        position_ = start;
        frameCounter_ = static_cast<int32_t>(start / blockBytes_);
    }

    EventStreamBuffer* buffer = OutputBuffer();
    while (!exiting_) {
        // Queued once per block, outside the wait for room, so that retries do not repeat the time
        // stamp.
        QueueStreamEvent(new (std::nothrow) TimestampEvent(frameCounter_));
        void* span = nullptr;
        for (;;) {
            if (WaitWhilePaused()) {
                QueueEndOfStream();
                return;
            }
            result = buffer->BeginWrite(&span, static_cast<uint32_t>(blockBytes_));
            if (result != kResultNoRoom)
                break;
            if (PipelineUnit::Sleep()) {
                QueueEndOfStream();
                return;
            }
        }
        if (result == kResultShuttingDown) {
            QueueEndOfStream();
            return;
        }
        if (result != kResultOk) {
            if (decodeInfo_.reportErrors)
                ReportError("%s:%s", InputName(), Text("Output media internal Error!"));
            else
                QueueStreamEvent(new (std::nothrow) PlayerEvent(kStreamDecoderQuit));
            if (log)
                log->Error("Output media internal Error!");
            return;
        }
        int32_t want = blockBytes_;
        // The last block of an extract is shortened. With the end at 1764000 and 382 blocks of
        // 4608 read from the start, 3744 bytes remain. When the end falls on a block boundary, the
        // next pass wants 0 and reads nothing.
        if (end >= 0)
            want = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(want, end - position_)));
        int got = want > 0 ? audrel_->ReadAudioData(static_cast<unsigned char*>(span), want) : 0;
        if (got < 0) {
            // A file that fails to read, or ends before its header says it
            // does, is not converted: the item ends in an error, never as a
            // shorter file that looks complete.
            buffer->EndWrite(0);
            const char* reason = audrel_->informat.errorText;
            ReportError("%s:%s%s%s%s", InputName(), Text("Read media file Error!"), reason[0] ? " (" : "", reason,
                        reason[0] ? ")" : "");
            if (log)
                log->Error("Read media file Error! %s", reason);
            return;
        }
        // A trailing part of a sample frame is dropped, so the channels stay in step.
        got = got / frameBytes * frameBytes;
        buffer->EndWrite(static_cast<uint32_t>(got));
        position_ += got;
        // A short block means the end, whether the file ran out or the extract was cut.
        if (got < blockBytes_) {
            EndOfStreamAndWait();
            return;
        }
        ++frameCounter_;
    }
    QueueEndOfStream();
}

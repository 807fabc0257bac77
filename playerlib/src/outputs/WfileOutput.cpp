// Outputs: the WAV-file output.
#include "WfileOutput.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "EngineContext.h"
#include "EngineResult.h"
#include "DecoderUnit.h"
#include "LogFile.h"
#include "WaveOutOutput.h"
#include "PlayerEvent.h"
#include "InputUnit.h"
#include "StreamBuffer.h"
#include "Thread.h"

namespace {

// Stores the low 16 bits of v, low byte first whatever the byte order of the machine: 0x1234
// becomes 34 12. Higher bits are dropped without notice, so the caller has to pass a value that
// fits.
void Put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Two Put16 calls, low half first: 44100 is 0xAC44 and lands as 44 AC 00 00.
void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

}  // namespace

WavWriter::~WavWriter()
{
    Close();
}

// The first character goes into the low byte, so that Put32 lays the four down in reading order.
// The uint8_t casts keep a negative char from spreading its sign over the other bytes.
uint32_t WavWriter::FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

void WavWriter::FillHeader(const WavFormat& format)
{
    std::memset(header_, 0, sizeof header_);
    // Bytes per sample frame: two channels of 16 bits give 2 * 2 = 4, and at 44100 Hz the byte
    // rate below becomes 176400.
    uint32_t align = format.channels * (format.bitsPerSample / 8u);
    // The size fields at offsets 4 and 40 stay zero here, since the amount of data is known only
    // at Close.
    Put32(header_, FourCC('R', 'I', 'F', 'F'));
    Put32(header_ + 8, FourCC('W', 'A', 'V', 'E'));
    Put32(header_ + 12, FourCC('f', 'm', 't', ' '));
    Put32(header_ + 16, 16);
    Put16(header_ + 20, 1);
    Put16(header_ + 22, format.channels);
    Put32(header_ + 24, format.sampleRate);
    Put32(header_ + 28, align * format.sampleRate);
    Put16(header_ + 32, align);
    Put16(header_ + 34, format.bitsPerSample);
    Put32(header_ + 36, FourCC('d', 'a', 't', 'a'));
}

int WavWriter::Open(const char* path, const WavFormat& format)
{
    // A file still open is completed first. That needs its header_ and dataBytes_, so it has to
    // come before either is reset.
    Close();
    file_ = std::fopen(path, "wb");
    if (!file_)
        return kResultAccessDenied;
    dataBytes_ = 0;
    FillHeader(format);
    if (std::fwrite(header_, sizeof header_, 1, file_) != 1) {
        std::fclose(file_);
        file_ = nullptr;
        return kResultFailure;
    }
    return kResultOk;
}

int WavWriter::Write(const void* data, uint32_t length)
{
    if (!file_)
        return 0;
    // fwrite returns 0 for a zero size, which the test below would take for a failure.
    if (length == 0)
        return 1;
    // A RIFF file counts its size in 32 bits: refuse to go past it.
    if (dataBytes_ + 36ull + length > 0xFFFFFFFFull)
        return 0;
    // The block is one item, so a partly written block counts as a failure and is not added to
    // dataBytes_.
    if (std::fwrite(data, length, 1, file_) != 1)
        return 0;
    dataBytes_ += length;
    return 1;
}

int WavWriter::Close()
{
    if (!file_)
        return kResultOk;
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 are 36. Write
    // kept the sum within 32 bits, so neither field wraps.
    Put32(header_ + 4, dataBytes_ + 36);
    Put32(header_ + 40, dataBytes_);
    // The data still buffered is written by the seek or the close: a full
    // disk shows there, and the file then does not hold what its header says.
    bool ok = std::fseek(file_, 0, SEEK_SET) == 0;
    ok = ok && std::fwrite(header_, sizeof header_, 1, file_) == 1;
    // The call stands before `ok` so that it runs even after an earlier step failed. The same
    // holds for the fclose below, which has to release the file in any case.
    ok = std::fflush(file_) == 0 && ok;
    ok = std::fclose(file_) == 0 && ok;
    // Makes a second Close, such as the destructor's, do nothing and report success.
    file_ = nullptr;
    return ok ? kResultOk : kResultFailure;
}

PMO* NewWfileOutputDevice(EngineContext* context)
{
    return new (std::nothrow) WfileOutputDevice(context);
}

WfileOutputDevice::WfileOutputDevice(EngineContext* context) : PMO(context)
{
    // The worker parks until the first Resume.
    paused_ = true;
    // When memory is short writer_ stays null, and Init then refuses the format.
    writer_ = new (std::nothrow) WavWriter;
    // Started last, because the worker relies on paused_ and writer_ being set.
    StartWorker(WorkerThread);
}

WfileOutputDevice::~WfileOutputDevice()
{
    // The worker uses writer_, so it must have ended before the writer is deleted. That deletion
    // also completes the header of a file left open by a stop in the middle of an item.
    ReleaseWorker();
    JoinWorker();
    ShutDownChain();
    delete writer_;
}

void WfileOutputDevice::Pause()
{
    PMO::Pause();
}

void WfileOutputDevice::Resume()
{
    PMO::Resume();
}

// A pause or a seek keeps the file open: the item goes on into the same file.
int WfileOutputDevice::PauseDevice(bool)
{
    return kResultOk;
}

void WfileOutputDevice::Clear()
{
    PipelineUnit::Clear();
}

int WfileOutputDevice::GetVolume(int32_t* left, int32_t* right)
{
    // A file has no volume: both sides read -1 and the call still succeeds.
    if (left)
        *left = -1;
    if (right)
        *right = -1;
    return kResultOk;
}

int WfileOutputDevice::SetVolume(int32_t, int32_t)
{
    return kResultOk;
}

bool WfileOutputDevice::OutputPath(const char* input, char* path, size_t size)
{
    static const char kSuffix[] = ".out.wav";
    // sizeof kSuffix includes the terminator, 9 bytes in all, so a 260-byte buffer takes an input
    // of up to 251 characters. The second memcpy brings the terminator along.
    size_t length = input ? std::strlen(input) : 0;
    if (length == 0 || length + sizeof kSuffix > size) {
        if (size)
            path[0] = '\0';
        return false;
    }
    std::memcpy(path, input, length);
    std::memcpy(path + length, kSuffix, sizeof kSuffix);
    return true;
}

int WfileOutputDevice::Init(const OutputFormat* format)
{
    // Channels, bits and rate are signed and are checked before the casts, which would turn a
    // negative value into a huge one.
    if (!format || !writer_ || format->channels <= 0 || format->bits <= 0 || format->sampleRate <= 0)
        return kResultBadArgument;
    sampleRate_ = static_cast<uint32_t>(format->sampleRate);
    blockSize_ = static_cast<uint32_t>(format->blockSize);
    bytesPerSampleFrame_ = static_cast<uint32_t>(format->bits / 8 * format->channels);
    const char* source = input_ ? input_->GetUrl() : (decoder_ ? decoder_->OutputName() : "");
    char path[MAX_PATH];
    if (!OutputPath(source, path, sizeof path))
        return kResultBadArgument;
    WavFormat wav;
    wav.channels = static_cast<uint16_t>(format->channels);
    wav.sampleRate = sampleRate_;
    wav.bitsPerSample = static_cast<uint16_t>(format->bits);
    int result = writer_->Open(path, wav);
    // This flag lets Work leave its early-event branch and start reading blocks.
    if (result == kResultOk)
        initialised_ = true;
    return result;
}

void WfileOutputDevice::UpdateTime()
{
    if (sampleRate_ == 0 || bytesPerSampleFrame_ == 0)
        return;
    // 1764000 bytes at 4 * 44100 bytes a second are 10 seconds. lastReportedSecond_ starts at
    // -1000, so the first call reports at once; later reports are at least ten seconds apart.
    int32_t seconds = static_cast<int32_t>(bytesWritten_ / (uint64_t(bytesPerSampleFrame_) * sampleRate_));
    if (seconds < lastReportedSecond_ + 10)
        return;
    int32_t hours = seconds / 3600;
    PostEvent(new (std::nothrow) MediaTimeEvent(hours, (seconds % 3600) / 60, seconds % 60, static_cast<float>(seconds)));
    lastReportedSecond_ = seconds;
}

void WfileOutputDevice::WorkerThread(void* self)
{
    static_cast<WfileOutputDevice*>(self)->Work();
}

bool WfileOutputDevice::WriteSpan(uint32_t bytes)
{
    void* span = nullptr;
    // Having no span to read is not a failed write: the caller goes round its loop and asks again.
    if (inputBuffer_->BeginRead(&span, bytes) != kBufferOk)
        return true;
    if (!writer_->Write(span, bytes)) {
        inputBuffer_->EndRead(0);
        ReportError("%s", Text("Write failed. Disk full?"));
        return false;
    }
    bytesWritten_ += bytes;
    inputBuffer_->EndRead(bytes);
    // Woken after EndRead, so that the bytes just written are already given back when the decoder
    // looks for room.
    if (decoder_)
        decoder_->Wake();
    BufferStatus();
    return true;
}

void WfileOutputDevice::Work()
{
    if (WaitWhilePaused())
        return;
    EventStreamBuffer* events = nullptr;
    while (!WaitWhilePaused()) {
        events = static_cast<EventStreamBuffer*>(inputBuffer_);
        if (!events) {
            IsExiting();
            continue;
        }
        if (!initialised_) {
            EarlyEvent early = TakeEarlyEvent(events);
            if (early == EarlyEvent::OpenFailed) {
                DebugTrace("%s:%d", "playerlib\\src\\wavoutpmo", __LINE__);
                // Nothing else would end the item: the player must hear of it.
                ReportError("%s", Text("Unable to create the output file!"));
            }
            if (early == EarlyEvent::OpenFailed || early == EarlyEvent::Ended)
                return;
            continue;
        }
        void* span = nullptr;
        int result = events->BeginRead(&span, blockSize_);
        if (result == kBufferOk) {
            // This read only asked whether a full block is there. It ends with nothing consumed,
            // because WriteSpan begins a read of its own.
            events->EndRead(0);
            if (!WriteSpan(blockSize_))
                return;
            continue;
        }
        if (result == kBufferNotEnoughData) {
            if (decoder_)
                decoder_->Wake();
            IsExiting();
            continue;
        }
        if (result == kBufferShuttingDown)
            return;
        if (result != kBufferEventDue) {
            ReportError("%s", Text("Internal error occured."));
            if (context_ && context_->log)
                context_->log->Error("Cannot read from buffer in PMO worker tread: %d\n", result);
            return;
        }
        // The end event is only peeked at, so it stays queued while the rest is written. With
        // blocks of 4096 and 1000 bytes left, this pass writes the 1000; a later one finds
        // GetCount() at 0 and takes the event.
        PlayerEvent* next = events->PeekEvent();
        if (next && EndsItem(next->code) && events->GetCount() > 0) {
            // The last bytes before the end are shorter than a block.
            if (!WriteSpan(events->GetCount()))
                return;
            continue;
        }
        PlayerEvent* event = events->GetEvent();
        if (!event)
            continue;
        // Copied because the event is deleted before EndsItem looks at the code.
        int32_t code = event->code;
        // A format event is passed over while the file is open: Init would close the file and open
        // it anew, and "wb" empties a file that exists.
        if (code == kStreamOutputInfo && !writer_->IsOpen())
            Init(&static_cast<OutputInfoEvent*>(event)->format);
        else if (code == kStreamPauseOutput)
            PauseDevice(true);
        else if (code == kStreamTimestamp)
            UpdateTime();
        delete event;
        if (EndsItem(code)) {
            // Closed before the end is announced, so that data which fails to reach the disk here
            // is reported as an error and no kEventTrackEnd follows.
            if (writer_->Close() != kResultOk)
                ReportError("%s", Text("Write failed. Disk full?"));
            else
                PostEvent(new (std::nothrow) PlayerEvent(kEventTrackEnd));
            return;
        }
    }
}

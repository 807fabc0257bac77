// Input units: turn a media URL into raw bytes in a StreamBuffer for the decoder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "PipelineUnit.h"

class Thread;

class PMI : public PipelineUnit {
public:
    explicit PMI(EngineContext* context);
    ~PMI() override;

    virtual int SetTo(const char* url);
    virtual int Close();
    virtual int Open() = 0;
    virtual const char* GetUrl() = 0;
    virtual int CreateInputBuffer(StreamBuffer** buffer) = 0;
    virtual int Seek(int32_t* position, int32_t offset, int origin);
    virtual int Tell(int32_t* position);
    virtual bool CanHandle(const char* url, bool* flag);
    virtual int GetLength(int32_t* length);
    virtual bool IsStreaming();
    virtual bool Query();
    virtual bool PauseStream(bool paused);
    virtual std::vector<std::string>* GetProtocols() = 0;

protected:
    char* url_ = nullptr;
};

// Local files, read ahead in 8192-byte blocks on a reader thread.
class FileInputDevice : public PMI {
public:
    enum { kBlockSize = 8192, kOverflowSize = 8192 };

    explicit FileInputDevice(EngineContext* context);
    ~FileInputDevice() override;

    void Clear() override;
    int SetTo(const char* url) override;
    int Close() override;
    int Open() override;
    const char* GetUrl() override;
    int CreateInputBuffer(StreamBuffer** buffer) override;
    int Seek(int32_t* position, int32_t offset, int origin) override;
    int Tell(int32_t* position) override;
    bool CanHandle(const char* url, bool* flag) override;
    int GetLength(int32_t* length) override;
    bool IsStreaming() override;
    bool Query() override;
    bool PauseStream(bool paused) override;
    std::vector<std::string>* GetProtocols() override;
    virtual int StartBufferThread();

    // Where the audio bytes lie in the file: after any ID3v2 tags, before an
    // ID3v1 block. -1 for the end when it is not known (standard input).
    int64_t DataStart() const { return dataStart_; }
    int64_t DataEnd() const { return dataEnd_; }

private:
    static void ReaderThread(void* self);
    void ReadLoop();
    void EmptyBuffer();

    FILE* file_ = nullptr;
    int32_t length_ = 0;
    Thread* reader_ = nullptr;
    bool ownsFile_ = false;
    int64_t dataStart_ = 0;
    int64_t dataEnd_ = -1;
    // The file position, kept here rather than asked of the C runtime for every
    // block (the reader and Tell use it; seeks set it).
    int64_t position_ = 0;
};

PMI* NewFileInputDevice(EngineContext* context);

// Where the audio bytes of an open file lie: after the ID3v2 tags at its start,
// before an ID3v1 block at its end. Moves the file position.
void FindAudioSpan(FILE* file, int64_t* start, int64_t* end);

// Encodes the PCM blocks of a rip on a thread of its own. The engine hands a
// block over with a sent WM_COPYDATA and waits for the answer; encoding the
// block inside that message made the engine and the encoder take turns, and
// on a busy machine every turn costs a wake-up of each process. The dialog
// copies the block into a small ring and answers at once, so the engine reads
// the next block while this thread encodes; a full ring holds the engine back,
// so memory stays bounded however fast the engine delivers.
#pragma once

#include <windows.h>

#include <vector>

class CAudrel;

class PcmEncodePipe {
public:
    explicit PcmEncodePipe(CAudrel* encoder);
    ~PcmEncodePipe();
    PcmEncodePipe(const PcmEncodePipe&) = delete;
    PcmEncodePipe& operator=(const PcmEncodePipe&) = delete;

    // False when the thread could not start: the caller encodes itself.
    bool Started() const { return m_thread != nullptr; }
    // A copy of the block goes to the encoder; waits while the ring is full.
    void Push(const void* data, size_t bytes);
    // Ends the thread: with keep, after every pushed block is encoded; without,
    // the blocks not yet encoded are dropped. False when a write failed.
    bool Finish(bool keep);

private:
    static unsigned __stdcall Run(void* self);
    void Encode();

    static const int kSlots = 4;
    CAudrel* m_encoder;
    std::vector<char> m_slots[kSlots];
    bool m_end[kSlots] = {};
    int m_head = 0;  // the producer's next slot
    HANDLE m_free = nullptr;
    HANDLE m_filled = nullptr;
    HANDLE m_thread = nullptr;
    volatile LONG m_drop = 0;
    volatile LONG m_failed = 0;
};

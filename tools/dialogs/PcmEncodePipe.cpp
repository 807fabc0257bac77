/*
 * Moves copied PCM blocks from a producer to an encoding thread through a ring of four slots. Push
 * takes a count from m_free, fills the slot at m_head and releases m_filled; Encode does the
 * reverse at its own tail. Finish queues an end mark behind the blocks and joins the thread, after
 * which the caller may use the encoder again.
 */
#include "PcmEncodePipe.h"

#include <process.h>

#include <cstring>

#include "audrel.h"

PcmEncodePipe::PcmEncodePipe(CAudrel* encoder) : m_encoder(encoder)
{
    // With four free slots and none filled at the start, a fifth Push waits until a block has been
    // encoded.
    m_free = ::CreateSemaphoreA(nullptr, kSlots, kSlots, nullptr);
    m_filled = ::CreateSemaphoreA(nullptr, 0, kSlots, nullptr);
    if (!m_free || !m_filled)
        return;
    uintptr_t thread = _beginthreadex(nullptr, 0, Run, this, 0, nullptr);
    m_thread = reinterpret_cast<HANDLE>(thread);
}

PcmEncodePipe::~PcmEncodePipe()
{
    Finish(false);
    if (m_free)
        ::CloseHandle(m_free);
    if (m_filled)
        ::CloseHandle(m_filled);
}

void PcmEncodePipe::Push(const void* data, size_t bytes)
{
    if (!m_thread)
        return;
    ::WaitForSingleObject(m_free, INFINITE);
    m_slots[m_head].assign(static_cast<const char*>(data), static_cast<const char*>(data) + bytes);
    m_end[m_head] = false;
    m_head = (m_head + 1) % kSlots;
    ::ReleaseSemaphore(m_filled, 1, nullptr);
}

bool PcmEncodePipe::Finish(bool keep)
{
    if (m_thread) {
        // Dropping skips the encoder, but the blocks still pass through the ring, which frees the
        // slot the end mark needs.
        if (!keep)
            ::InterlockedExchange(&m_drop, 1);
        ::WaitForSingleObject(m_free, INFINITE);
        m_end[m_head] = true;
        m_head = (m_head + 1) % kSlots;
        ::ReleaseSemaphore(m_filled, 1, nullptr);
        ::WaitForSingleObject(m_thread, INFINITE);
        ::CloseHandle(m_thread);
        m_thread = nullptr;
    }
    return m_failed == 0;
}

unsigned __stdcall PcmEncodePipe::Run(void* self)
{
    static_cast<PcmEncodePipe*>(self)->Encode();
    return 0;
}

void PcmEncodePipe::Encode()
{
    for (int tail = 0;; tail = (tail + 1) % kSlots) {
        ::WaitForSingleObject(m_filled, INFINITE);
        // The mark was queued last, so the blocks pushed before it have been handled by now.
        if (m_end[tail])
            return;
        std::vector<char>& block = m_slots[tail];
        // After a failed write the rest would only make a broken file longer.
        if (!m_drop && !m_failed && !block.empty() &&
            m_encoder->WriteAudioData(reinterpret_cast<short*>(block.data()), static_cast<int>(block.size() / 2)) < 0)
            ::InterlockedExchange(&m_failed, 1);
        ::ReleaseSemaphore(m_free, 1, nullptr);
    }
}

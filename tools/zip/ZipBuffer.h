// An owned block of bytes for the ZIP classes' buffers and extra fields.
#pragma once

#include <cstring>
#include <vector>

class CZipByteBuffer {
public:
    CZipByteBuffer() = default;
    explicit CZipByteBuffer(int size) { Allocate(size); }

    // The same size keeps the block; zero-filled when asked.
    void Allocate(int size, bool zero = false)
    {
        if (size < 0)
            size = 0;
        if (static_cast<size_t>(size) != m_data.size()) {
            std::vector<char>().swap(m_data);
            m_data.resize(static_cast<size_t>(size));
        } else if (zero && size > 0) {
            std::memset(m_data.data(), 0, m_data.size());
        }
    }
    void Release() { std::vector<char>().swap(m_data); }
    int GetSize() const { return static_cast<int>(m_data.size()); }
    bool IsAllocated() const { return !m_data.empty(); }
    char* Data() { return m_data.data(); }
    const char* Data() const { return m_data.data(); }
    operator char*() { return m_data.data(); }

private:
    std::vector<char> m_data;
};

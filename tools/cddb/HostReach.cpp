/*
 * Sends one ICMP echo and judges whether it came back intact. IsHostReachable uses the installed
 * function table or, without one, the functions SystemApi loads from ICMP.DLL on first use; it
 * resolves the address, sends a fixed byte pattern and checks reply count, status, size and bytes.
 * The caller's reply array is written only on success.
 */
#include "HostReach.h"

#include <winsock2.h>

#include <cstring>
#include <vector>

namespace {

// The echo's layouts as ICMP.DLL has them.
struct IpOptions {
    UCHAR ttl;
    UCHAR tos;
    UCHAR flags;
    UCHAR optionsSize;
    UCHAR* options;
};
// The library writes this at the head of the reply buffer, so the order and sizes of the fields
// must not change.
struct EchoReply {
    ULONG address;
    ULONG status;
    ULONG roundTrip;
    USHORT dataSize;
    USHORT reserved;
    void* data;
    IpOptions options;
};

// Not owned: an installed table must stay alive until it is replaced.
const IcmpApi* g_override = nullptr;

// Through void(*)(), the one function type every other converts to quietly.
template <class Function>
void Resolve(HMODULE module, const char* name, Function* out)
{
    *out = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

// Loaded once and kept to the end of the process.
const IcmpApi* SystemApi()
{
    static IcmpApi api = {};
    // The initialiser runs once, so a failed load is remembered too and not tried again.
    static bool ready = [] {
        WSADATA wsa;
        if (::WSAStartup(MAKEWORD(1, 1), &wsa) != 0)
            return false;
        HMODULE icmp = ::LoadLibraryA("ICMP.DLL");
        if (!icmp)
            return false;
        Resolve(icmp, "IcmpCreateFile", &api.createFile);
        Resolve(icmp, "IcmpSendEcho", &api.sendEcho);
        Resolve(icmp, "IcmpCloseHandle", &api.closeHandle);
        return api.createFile && api.sendEcho && api.closeHandle;
    }();
    return ready ? &api : nullptr;
}

}  // namespace

const IcmpApi* SetIcmpApi(const IcmpApi* api)
{
    const IcmpApi* previous = g_override;
    g_override = api;
    return previous;
}

bool IsHostReachable(const char* address, int reply[2], int ttl, DWORD timeoutMs, int size)
{
    const IcmpApi* api = g_override ? g_override : SystemApi();
    // The size travels as a 16-bit WORD, hence the upper limit.
    if (!api || !address || size < 0 || size > 0xFFFF)
        return false;
    unsigned long target = ::inet_addr(address);
    // Not a numeric address, so it is looked up as a host name; only a four-byte address fits the
    // target.
    if (target == INADDR_NONE) {
        hostent* host = ::gethostbyname(address);
        if (!host || host->h_length != 4 || !host->h_addr_list[0])
            return false;
        std::memcpy(&target, host->h_addr_list[0], 4);
    }
    HANDLE handle = api->createFile();
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    std::vector<unsigned char> request(static_cast<size_t>(size), 0x45);
    IpOptions options = {};
    options.ttl = static_cast<UCHAR>(ttl);
    // A size of 32 leaves 60 bytes after the EchoReply; sizes below 8 are counted as 8.
    size_t dataRoom = static_cast<size_t>(size < 8 ? 8 : size) + 28;
    std::vector<unsigned char> buffer(sizeof(EchoReply) + dataRoom);
    DWORD replies = api->sendEcho(handle, target, request.data(), static_cast<WORD>(size), &options, buffer.data(),
                                  static_cast<DWORD>(buffer.size()), timeoutMs);
    const EchoReply* echo = reinterpret_cast<const EchoReply*>(buffer.data());
    bool whole = replies == 1 && echo->status == 0 && echo->dataSize == size;
    if (whole && size > 0) {
        // The data must lie inside our buffer before it is read.
        const unsigned char* data = static_cast<const unsigned char*>(echo->data);
        const unsigned char* begin = buffer.data();
        if (!data || data < begin || data + size > begin + buffer.size())
            whole = false;
        for (int i = 0; whole && i < size; ++i)
            whole = data[i] == 0x45;
    }
    if (whole && reply) {
        reply[0] = static_cast<int>(echo->address);
        reply[1] = static_cast<int>(echo->roundTrip);
    }
    // A single reply with a failure status passes that status on; other failures, such as changed
    // data, get the general error.
    DWORD error = replies == 1 && echo->status != 0 ? echo->status : ERROR_UNEXP_NET_ERR;
    api->closeHandle(handle);
    // Set after the handle is closed, so that closing it cannot replace the error.
    if (!whole)
        ::SetLastError(error);
    return whole;
}

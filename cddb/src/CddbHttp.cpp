// One CDDB exchange: a fresh TCP connection, one HTTP/1.0 request, the reply
// read until the server closes. Every wait is bounded: a silent server must not
// hold the caller (the main thread during a look-up) for ever.
#include "CddbWin.h"

#include <winsock2.h>

#include <cstring>

namespace {

unsigned g_connectMs = 10000;
unsigned g_exchangeMs = 20000;
CddbResolver g_resolver = nullptr;

const size_t kReceiveChunk = 128;

class SocketLayer {
public:
    SocketLayer() { ok_ = WSAStartup(MAKEWORD(1, 1), &data_) == 0; }
    ~SocketLayer()
    {
        if (ok_)
            WSACleanup();
    }
    bool ok() const { return ok_; }

private:
    WSADATA data_;
    bool ok_;
};

class Socket {
public:
    Socket() : s_(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {}
    ~Socket()
    {
        if (s_ != INVALID_SOCKET)
            closesocket(s_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    SOCKET get() const { return s_; }

private:
    SOCKET s_;
};

// Milliseconds left of a budget that started at `start`; 0 when spent.
unsigned Remaining(DWORD start, unsigned budget)
{
    DWORD spent = GetTickCount() - start;
    return spent >= budget ? 0 : budget - spent;
}

// Waits until the socket is readable (or writable); false on time-out or error.
bool WaitFor(SOCKET s, bool write, unsigned ms)
{
    if (ms == 0)
        return false;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(s, &fds);
    fd_set errors;
    FD_ZERO(&errors);
    FD_SET(s, &errors);
    timeval tv;
    tv.tv_sec = static_cast<long>(ms / 1000);
    tv.tv_usec = static_cast<long>((ms % 1000) * 1000);
    int n = select(0, write ? nullptr : &fds, write ? &fds : nullptr, &errors, &tv);
    return n > 0 && FD_ISSET(s, &fds) && !FD_ISSET(s, &errors);
}

// One host-name look-up, shared by the caller and the thread that makes it.
// The caller may stop waiting; whichever of the two lets go last frees it.
struct Lookup {
    LONG references = 2;
    char host[256] = {};
    CddbResolver resolver = nullptr;
    unsigned long address = INADDR_NONE;
    HANDLE done = nullptr;
    HMODULE module = nullptr;  // keeps this code loaded while the thread runs
};

void Release(Lookup* lookup)
{
    if (InterlockedDecrement(&lookup->references) == 0) {
        CloseHandle(lookup->done);
        delete lookup;
    }
}

unsigned long SystemLookup(const char* host)
{
    // A thread's look-up result lives in its own socket layer's storage.
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0)
        return INADDR_NONE;
    unsigned long resolved = INADDR_NONE;
    hostent* entry = gethostbyname(host);
    if (entry && entry->h_addrtype == AF_INET && entry->h_length == 4 && entry->h_addr_list[0])
        memcpy(&resolved, entry->h_addr_list[0], 4);
    WSACleanup();
    return resolved;
}

DWORD WINAPI LookupThread(void* parameter)
{
    Lookup* lookup = static_cast<Lookup*>(parameter);
    unsigned long address = lookup->resolver ? lookup->resolver(lookup->host) : SystemLookup(lookup->host);
    lookup->address = address;
    HMODULE module = lookup->module;
    SetEvent(lookup->done);
    Release(lookup);
    if (module)
        FreeLibraryAndExitThread(module, 0);
    return 0;
}

// The name's address, or INADDR_NONE. The look-up itself has no time-out (a
// name server that never answers would hold the caller for ever), so it runs
// on a thread of its own that the caller stops waiting for after the connect
// time-out.
unsigned long Resolve(const char* host)
{
    if (!host[0])
        return INADDR_NONE;
    unsigned long address = inet_addr(host);
    if (address != INADDR_NONE)
        return address;
    Lookup* lookup = new Lookup;
    strncpy(lookup->host, host, sizeof lookup->host - 1);
    lookup->resolver = g_resolver;
    lookup->done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!lookup->done) {
        delete lookup;
        return INADDR_NONE;
    }
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&LookupThread),
                       &lookup->module);
    HANDLE thread = CreateThread(nullptr, 0, LookupThread, lookup, 0, nullptr);
    if (!thread) {
        if (lookup->module)
            FreeLibrary(lookup->module);
        CloseHandle(lookup->done);
        delete lookup;
        return INADDR_NONE;
    }
    CloseHandle(thread);
    if (WaitForSingleObject(lookup->done, g_connectMs) == WAIT_OBJECT_0)
        address = lookup->address;
    Release(lookup);
    return address;
}

bool Connect(SOCKET s, unsigned long address, unsigned short port)
{
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0)
        return false;
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
        return true;
    if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitFor(s, true, g_connectMs))
        return false;
    int error = 0;
    int length = sizeof error;
    return getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 && error == 0;
}

bool SendAll(SOCKET s, const std::string& request, DWORD start)
{
    size_t sent = 0;
    while (sent < request.size()) {
        int n = send(s, request.data() + sent, static_cast<int>(request.size() - sent), 0);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
            if (!WaitFor(s, true, Remaining(start, g_exchangeMs)))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

CddbHttpOutcome ReceiveAll(SOCKET s, std::string* reply, size_t maxChars, DWORD start)
{
    char chunk[kReceiveChunk];
    for (;;) {
        if (!WaitFor(s, false, Remaining(start, g_exchangeMs)))
            return CddbHttpOutcome::Failed;
        // Once the limit is reached one more byte tells a complete reply from a
        // longer one.
        size_t want = maxChars - reply->size();
        if (want > sizeof chunk)
            want = sizeof chunk;
        int n = recv(s, chunk, want ? static_cast<int>(want) : 1, 0);
        if (n == 0)
            return CddbHttpOutcome::Complete;
        if (n < 0) {
            if (WSAGetLastError() == WSAEWOULDBLOCK)
                continue;
            return CddbHttpOutcome::Failed;
        }
        if (want == 0)
            return CddbHttpOutcome::Truncated;
        reply->append(chunk, static_cast<size_t>(n));
    }
}

CddbHttpOutcome Exchange(const char* host, unsigned short port, const std::string& request, std::string* reply,
                         size_t maxChars)
{
    reply->clear();
    if (request.empty())
        return CddbHttpOutcome::Failed;
    SocketLayer layer;
    if (!layer.ok())
        return CddbHttpOutcome::Failed;
    Socket s;
    if (s.get() == INVALID_SOCKET)
        return CddbHttpOutcome::Failed;
    unsigned long address = Resolve(host);
    if (address == INADDR_NONE || !Connect(s.get(), address, port))
        return CddbHttpOutcome::Failed;
    DWORD start = GetTickCount();
    if (!SendAll(s.get(), request, start))
        return CddbHttpOutcome::Failed;
    return ReceiveAll(s.get(), reply, maxChars, start);
}

}  // namespace

CddbHttpOutcome cddb_http_direct(const char* path, const std::string& body, const std::string& extraHeaders,
                                 std::string* reply, size_t maxChars, bool postOnly)
{
    const CddbSettings& s = CddbConfig();
    CddbForm form = s.usePost || postOnly ? CddbForm::Post : CddbForm::Get;
    return Exchange(s.server, s.serverPort, CddbHttpRequest(s, form, path, body, extraHeaders), reply, maxChars);
}

CddbHttpOutcome cddb_http_via_proxy(const char* path, const std::string& body,
                                    const std::string& extraHeaders, std::string* reply, size_t maxChars)
{
    const CddbSettings& s = CddbConfig();
    return Exchange(s.proxy, s.proxyPort, CddbHttpRequest(s, CddbForm::Proxy, path, body, extraHeaders), reply, maxChars);
}

CddbHttpOutcome CddbHttpExchange(const char* path, const std::string& body, const std::string& extraHeaders,
                                 std::string* reply, size_t maxChars, bool postOnly)
{
    if (CddbConfig().useProxy)
        return cddb_http_via_proxy(path, body, extraHeaders, reply, maxChars);
    return cddb_http_direct(path, body, extraHeaders, reply, maxChars, postOnly);
}

void CddbSetTimeouts(unsigned connectMs, unsigned exchangeMs)
{
    g_connectMs = connectMs;
    g_exchangeMs = exchangeMs;
}

void CddbSetResolver(CddbResolver resolver)
{
    g_resolver = resolver;
}

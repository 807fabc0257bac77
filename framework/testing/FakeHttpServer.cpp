/*
 * Serves scripted replies over loopback TCP from one background thread, so connections are handled
 * strictly one at a time, and a held one keeps later clients waiting in the listen queue. For each
 * connection the thread reads a request, records it, takes the next script step, sends or
 * withholds the reply, and may then hold the socket open. The test's thread shares the script, the
 * recorded requests and the hold results with it under one mutex. Waits on sockets are cut into 50
 * ms slices so that the stop flag is noticed soon.
 */
#include "FakeHttpServer.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

SOCKET BindLoopback(unsigned short* port, bool listening)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || (listening && listen(s, 8) != 0)) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    int length = sizeof at;
    // Binding to port 0 let the system pick a free port; this reads back which one.
    getsockname(s, reinterpret_cast<sockaddr*>(&at), &length);
    *port = ntohs(at.sin_port);
    return s;
}

// True also when the peer has closed or, on a listening socket, when a connection is pending, so
// the accept or recv that follows does not block.
bool Readable(SOCKET s, int ms)
{
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(s, &fds);
    timeval tv = {ms / 1000, (ms % 1000) * 1000};
    return select(0, &fds, nullptr, nullptr, &tv) > 0;
}

// Whether the bytes so far make a whole request of the forms the library sends.
bool Complete(const std::string& r)
{
    // A GET counts as whole once its first line has ended; headers after it are not waited for.
    if (r.compare(0, 4, "GET ") == 0)
        return r.find("\r\n") != std::string::npos;
    size_t head = r.find("\r\n\r\n");
    if (head == std::string::npos)
        return false;
    size_t field = r.find("Content-Length: ");
    if (field == std::string::npos || field > head)
        return true;
    // 16 skips the field name, colon and space. With the blank line found at 60 and a length of 5,
    // the request is whole at 69 bytes.
    size_t length = std::strtoul(r.c_str() + field + 16, nullptr, 10);
    return r.size() >= head + 4 + length;
}

}  // namespace

FakeHttpServer::FakeHttpServer()
{
    WSAStartup(MAKEWORD(2, 2), &wsa_);
    listener_ = BindLoopback(&port_, true);
    // Started last, because Run uses the listener at once.
    thread_ = std::thread([this] { Run(); });
}

FakeHttpServer::~FakeHttpServer()
{
    stop_ = true;
    // Joined before the listener closes, since the thread still polls it until it sees the flag.
    thread_.join();
    closesocket(listener_);
    WSACleanup();
}

void FakeHttpServer::Script(const std::string& reply, Mode mode, unsigned long holdMs)
{
    std::lock_guard<std::mutex> hold(lock_);
    script_.push_back({reply, mode, holdMs});
}

std::vector<std::string> FakeHttpServer::Requests()
{
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
}

size_t FakeHttpServer::RequestCount()
{
    std::lock_guard<std::mutex> hold(lock_);
    return requests_.size();
}

std::vector<FakeHttpServer::HoldEnd> FakeHttpServer::TakeHoldEnds(size_t count, unsigned long boundMs)
{
    std::unique_lock<std::mutex> hold(lock_);
    // The wait releases the lock, so the server thread can add ends meanwhile.
    holdEnded_.wait_for(hold, std::chrono::milliseconds(boundMs), [&] { return holdEnds_.size() >= count; });
    std::vector<HoldEnd> ends;
    while (ends.size() < count && !holdEnds_.empty()) {
        ends.push_back(holdEnds_.front());
        holdEnds_.pop_front();
    }
    return ends;
}

RefusedPort::RefusedPort()
{
    WSAStartup(MAKEWORD(2, 2), &wsa_);
    socket_ = BindLoopback(&port_, false);
}

RefusedPort::~RefusedPort()
{
    closesocket(socket_);
    WSACleanup();
}

void FakeHttpServer::Run()
{
    while (!stop_) {
        if (!Readable(listener_, 50))
            continue;
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client != INVALID_SOCKET)
            Serve(client);
    }
}

std::string FakeHttpServer::ReadRequest(SOCKET client)
{
    std::string request;
    char buf[512];
    // Only idle slices count towards the 5000 ms; a client that keeps sending is not cut off.
    for (int waited = 0; !Complete(request) && waited < 5000 && !stop_;) {
        if (!Readable(client, 50)) {
            waited += 50;
            continue;
        }
        int n = recv(client, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        request.append(buf, n);
    }
    return request;
}

void FakeHttpServer::Serve(SOCKET client)
{
    std::string request = ReadRequest(client);
    Step step = {"", Mode::Reply, 0};
    {
        // Released before sending and holding, so a test can read the requests while the
        // connection is still open.
        std::lock_guard<std::mutex> hold(lock_);
        requests_.push_back(request);
        if (!script_.empty()) {
            step = script_.front();
            script_.pop_front();
        }
    }
    if (step.mode != Mode::Silent) {
        // Small pieces, so that the reader sees replies arrive in parts.
        for (size_t sent = 0; sent < step.reply.size();) {
            // A 200-byte reply goes out as 97, 97 and 6 bytes, if send takes each piece whole.
            int n = send(client, step.reply.data() + sent, static_cast<int>(std::min<size_t>(97, step.reply.size() - sent)), 0);
            if (n <= 0)
                break;
            sent += n;
        }
    }
    if (step.mode != Mode::Reply) {
        // The client's close is looked for before the hold's own bound, so a
        // server thread that the machine's load held up cannot mistake a
        // client that left in time for one that stayed.
        const DWORD start = GetTickCount();
        HoldEnd end = HoldEnd::TestEnded;
        char buf[64];
        for (;;) {
            // Further bytes from the client are read and dropped; only a close or an error ends
            // the hold here.
            if (Readable(client, 50) && recv(client, buf, sizeof buf, 0) <= 0) {
                end = HoldEnd::ClientLeft;
                break;
            }
            if (stop_)
                break;
            // Unsigned subtraction keeps the elapsed time right when the tick count wraps to zero.
            if (step.holdMs != INFINITE && GetTickCount() - start >= step.holdMs) {
                end = HoldEnd::ServerLetGo;
                break;
            }
        }
        std::lock_guard<std::mutex> hold(lock_);
        holdEnds_.push_back(end);
        holdEnded_.notify_all();
    }
    closesocket(client);
}

// A scripted HTTP server on 127.0.0.1 for the CDDB tests: it records every
// request byte for byte and answers each connection with the next scripted
// behaviour. It never listens on any other address.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

class FakeHttpServer {
public:
    enum class Mode {
        Reply,         // send the reply (in small pieces) and close
        ReplyAndHold,  // send the reply and keep the connection open
        Silent,        // read the request, never answer, keep the connection open
    };
    // How a held connection ended: a client that gives up on a server that
    // still holds is one whose time-out worked, whatever the clock says.
    enum class HoldEnd {
        ClientLeft,   // the client closed it while the server still held it
        ServerLetGo,  // the hold ran out first
        TestEnded,    // the server was destroyed while holding
    };

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    unsigned short port() const { return port_; }
    // Connections without a script get an empty reply and a close. A held
    // connection is let go after holdMs unless the client closes it first.
    void Script(const std::string& reply, Mode mode = Mode::Reply, unsigned long holdMs = INFINITE);
    std::vector<std::string> Requests();
    size_t RequestCount();
    // The ends of the next `count` held connections, in the order they ended;
    // fewer when boundMs passed first. Taken: the next call sees later ones.
    std::vector<HoldEnd> TakeHoldEnds(size_t count, unsigned long boundMs);

    friend void PrintTo(HoldEnd end, std::ostream* out)
    {
        *out << (end == HoldEnd::ClientLeft ? "ClientLeft" : end == HoldEnd::ServerLetGo ? "ServerLetGo" : "TestEnded");
    }

private:
    struct Step {
        std::string reply;
        Mode mode;
        unsigned long holdMs;
    };
    void Run();
    void Serve(SOCKET client);
    std::string ReadRequest(SOCKET client);

    WSADATA wsa_;
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::deque<Step> script_;
    std::vector<std::string> requests_;
    std::deque<HoldEnd> holdEnds_;
    std::condition_variable holdEnded_;
    std::thread thread_;
};

// A port on 127.0.0.1 that refuses connections for as long as this lives: the
// socket stays bound without listening. A port merely closed again could be
// taken by another test program's server, which would then get our requests.
class RefusedPort {
public:
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    unsigned short port() const { return port_; }

private:
    WSADATA wsa_;
    SOCKET socket_ = INVALID_SOCKET;
    unsigned short port_ = 0;
};

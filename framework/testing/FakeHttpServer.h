// A scripted HTTP server on 127.0.0.1 for the CDDB tests: it records every
// request byte for byte and answers each connection with the next scripted
// behaviour. It never listens on any other address.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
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

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    unsigned short port() const { return port_; }
    // Connections without a script get an empty reply and a close.
    void Script(const std::string& reply, Mode mode = Mode::Reply);
    std::vector<std::string> Requests();
    size_t RequestCount();

private:
    struct Step {
        std::string reply;
        Mode mode;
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

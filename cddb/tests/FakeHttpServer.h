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

    // A port on 127.0.0.1 where nothing listens.
    static unsigned short ClosedPort();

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

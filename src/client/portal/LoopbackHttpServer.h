#pragma once
// A small HTTP/1.1 service on the loopback interface: one thread accepts connections one at a
// time, reads a request (head and a Content-Length body), asks the handler for the answer and
// closes the connection. It serves the portal stand-in and the tests that need a web server
// (downloads, web service calls); it is no general web server.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace xqhttp {

struct Request {
    std::string Method;  // "GET", "POST", ...
    std::string Target;  // the path and query as sent ("/s_pkg/xqtr37s.so.zip")
    std::map<std::string, std::string> Headers;  // names in lower case
    std::string Body;
};

struct Response {
    int Status = 200;
    std::string ContentType = "text/plain; charset=utf-8";
    std::string Body;
    // Extra header lines without the CR LF ("Location: /x").
    std::vector<std::string> Headers;
    // Closes the connection after this many bytes of the body (a broken transfer); -1 = whole.
    long long CutAfter = -1;
};

class LoopbackHttpServer {
public:
    using Handler = std::function<Response(const Request&)>;

    // Listens on 127.0.0.1:port (0 = a free port) and starts serving. Raises std::runtime_error
    // when the port cannot be had.
    explicit LoopbackHttpServer(Handler handler, int port = 0);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return fPort; }
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;
    // The requests served so far, in order.
    std::vector<Request> Requests() const;
    // Stops accepting and waits for the serving thread.
    void Stop();

private:
    void Serve();
    void ServeOne(int connection);

    Handler fHandler;
    int fSocket = -1;
    int fPort = 0;
    std::atomic<bool> fStopping{false};
    mutable std::mutex fLock;
    std::vector<Request> fRequests;
    std::thread fThread;
};

}  // namespace xqhttp

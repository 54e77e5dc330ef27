#include "client/portal/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace xqhttp {

namespace {

// Caps both the bytes read and the length that the head plus Content-Length announce.
constexpr size_t kMaxRequest = 16 * 1024 * 1024;
// The longest wait for further bytes; a client silent this long loses its request.
constexpr int kReadTimeoutMs = 5000;

const char* StatusText(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        // Any other status gets a generic reason phrase.
        default: return "Status";
    }
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string TrimBlanks(const std::string& s) {
    const size_t from = s.find_first_not_of(" \t");
    if (from == std::string::npos) return "";
    // Leading spaces and tabs go, and so do trailing spaces, tabs and CRs.
    return s.substr(from, s.find_last_not_of(" \t\r") - from + 1);
}

// send may write only part of the data, so this loops until all is sent. MSG_NOSIGNAL turns a
// closed peer into an error return instead of SIGPIPE.
bool SendAll(int connection, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = send(connection, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads one request; false when the peer went away or sent no HTTP request.
bool ReadRequest(int connection, Request& request) {
    std::string data;
    // `want` stays npos until the head is complete, then becomes head end + 4 + Content-Length.
    // Example: head ending at offset 100 with Content-Length 10 gives want 114, and reading stops
    // once 114 bytes are held.
    size_t headEnd = std::string::npos, want = std::string::npos;
    char buffer[8192];
    while (data.size() < want) {
        pollfd p{connection, POLLIN, 0};
        if (poll(&p, 1, kReadTimeoutMs) <= 0) return false;
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.append(buffer, static_cast<size_t>(n));
        if (data.size() > kMaxRequest) return false;
        // The head is parsed only once, when the blank line first appears.
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            size_t lineEnd = data.find("\r\n");
            const std::string first = data.substr(0, lineEnd);
            // The request line is split at its first and last space: "GET /x HTTP/1.1" gives
            // method GET and target /x. A line with fewer than two spaces is refused.
            const size_t a = first.find(' '), b = first.rfind(' ');
            if (a == std::string::npos || b == a) return false;
            request.Method = first.substr(0, a);
            request.Target = first.substr(a + 1, b - a - 1);
            // Lines without a colon are skipped, and a repeated header name keeps its last value.
            for (size_t at = lineEnd + 2; at < headEnd;) {
                const size_t end = data.find("\r\n", at);
                const std::string line = data.substr(at, end - at);
                const size_t colon = line.find(':');
                if (colon != std::string::npos)
                    request.Headers[Lower(TrimBlanks(line.substr(0, colon)))] = TrimBlanks(line.substr(colon + 1));
                at = end + 2;
            }
            size_t length = 0;
            if (auto it = request.Headers.find("content-length"); it != request.Headers.end()) {
                try {
                    // A Content-Length that stoul cannot read drops the request.
                    length = std::stoul(it->second);
                } catch (...) {
                    return false;
                }
            }
            want = headEnd + 4 + length;
            if (want > kMaxRequest) return false;
        }
    }
    // Bytes beyond the announced body are ignored.
    request.Body = data.substr(headEnd + 4, want - headEnd - 4);
    return true;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler, int port) : fHandler(std::move(handler)) {
    // SOCK_CLOEXEC keeps the socket out of programs this process starts.
    fSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fSocket < 0) throw std::runtime_error(std::string("Cannot open a socket: ") + std::strerror(errno));
    const int yes = 1;
    // Lets a port be bound again soon after an earlier server on it closed.
    setsockopt(fSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof addr;
    // getsockname reads back the port actually bound, which is the chosen free port when `port` is
    // 0.
    if (bind(fSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fSocket, 16) != 0 ||
        getsockname(fSocket, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // errno is read before close can change it.
        const std::string reason = std::strerror(errno);
        close(fSocket);
        throw std::runtime_error("Cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + reason);
    }
    fPort = ntohs(addr.sin_port);
    // The thread starts last, once the socket and port are ready.
    fThread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

std::string LoopbackHttpServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(fPort); }

std::vector<Request> LoopbackHttpServer::Requests() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fRequests;
}

void LoopbackHttpServer::Stop() {
    // exchange lets only the first call proceed, so an explicit Stop followed by the destructor is
    // harmless. Joining before close keeps the thread from using a closed descriptor.
    if (fStopping.exchange(true)) return;
    shutdown(fSocket, SHUT_RDWR);
    if (fThread.joinable()) fThread.join();
    close(fSocket);
}

void LoopbackHttpServer::Serve() {
    while (!fStopping) {
        pollfd p{fSocket, POLLIN, 0};
        // The 200 ms timeout lets the loop recheck fStopping.
        const int ready = poll(&p, 1, 200);
        if (ready <= 0) continue;
        const int connection = accept4(fSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        ServeOne(connection);
        close(connection);
    }
}

void LoopbackHttpServer::ServeOne(int connection) {
    Request request;
    // A request that cannot be read gets no answer and is not recorded.
    if (!ReadRequest(connection, request)) return;
    {
        std::lock_guard<std::mutex> guard(fLock);
        fRequests.push_back(request);
    }
    Response response;
    try {
        response = fHandler(request);
    } catch (const std::exception& e) {
        // A handler exception becomes a 500 answer whose body is the exception text.
        response = Response{500, "text/plain; charset=utf-8", e.what(), {}, -1};
    }
    // Content-Length always gives the full body size, so a cut body looks to the client like a
    // broken transfer.
    std::string head = "HTTP/1.1 " + std::to_string(response.Status) + " " + StatusText(response.Status) +
                       "\r\nContent-Type: " + response.ContentType +
                       "\r\nContent-Length: " + std::to_string(response.Body.size()) + "\r\nConnection: close\r\n";
    for (const std::string& h : response.Headers) head += h + "\r\n";
    head += "\r\n";
    if (!SendAll(connection, head.data(), head.size())) return;
    size_t size = response.Body.size();
    // Example: a 1000-byte body with CutAfter 300 sends 300 bytes; with CutAfter 2000 it sends all
    // 1000.
    if (response.CutAfter >= 0 && static_cast<size_t>(response.CutAfter) < size)
        size = static_cast<size_t>(response.CutAfter);
    SendAll(connection, response.Body.data(), size);
}

}  // namespace xqhttp

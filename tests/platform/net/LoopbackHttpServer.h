#pragma once
// A small HTTP server on the loopback interface for tests: it answers every connection with one
// canned answer and remembers the head of the last request it read. Also a loopback port that
// nobody listens on.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace xqnettest {

// Answers each connection with `answer` and remembers the request head it read.
class TTinyServer {
public:
    explicit TTinyServer(std::string answer) : fAnswer(std::move(answer)) {
        fListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fListen, reinterpret_cast<sockaddr*>(&a), &len);
        fPort = ntohs(a.sin_port);
        ::listen(fListen, 4);
        fThread = std::thread([this] { Serve(); });
    }
    ~TTinyServer() {
        fStop = true;
        ::shutdown(fListen, SHUT_RDWR);
        ::close(fListen);
        fThread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(fPort) + path; }
    std::string LastRequest() const {
        std::lock_guard<std::mutex> lock(fMutex);
        return fLast;
    }

private:
    void Serve() {
        while (!fStop) {
            const int c = ::accept(fListen, nullptr, nullptr);
            if (c < 0) return;
            std::string head;
            char buf[1024];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            {
                std::lock_guard<std::mutex> lock(fMutex);
                fLast = head;
            }
            ::send(c, fAnswer.data(), fAnswer.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    std::string fAnswer;
    int fListen = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    mutable std::mutex fMutex;
    std::string fLast;
    std::thread fThread;
};

// A loopback port nobody listens on.
inline int ClosedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

}  // namespace xqnettest

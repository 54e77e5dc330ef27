/*
 * Opens, accepts and drives blocking TCP connections for the RPC protocol, with each wait bounded
 * by a deadline taken from the steady clock, or unbounded when the time-out is negative. Connect
 * and Listen walk every address getaddrinfo returns and keep the last failure for the error text.
 * ReadFrame reads the 4-byte length, checks it against the payload limit and the optional memory
 * charge before allocating anything, then reads the type byte and payload through ReadExact.
 * WriteAll sends without blocking and polls whenever the kernel buffer is full. RpcParseEndpoint
 * splits configured "HOST:PORT" text.
 */
#include "platform/net/RpcSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace plat {

namespace {

// The steady clock does not jump when the wall clock is changed, so deadlines computed from it
// stay meaningful.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A negative time-out becomes the deadline -1, meaning no limit; otherwise an absolute time, e.g.
// 500 ms at NowMs 1000 gives 1500.
int64_t Deadline(int timeoutMs) { return timeoutMs < 0 ? -1 : NowMs() + timeoutMs; }

// Turns an absolute deadline back into a poll() time-out: -1 stays infinite, and a deadline
// already passed becomes 0 so poll returns at once instead of receiving a negative value, which
// would mean wait for ever.
int Remaining(int64_t deadline) {
    if (deadline < 0) return -1;
    const int64_t left = deadline - NowMs();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// Waits for `events`; false on time-out.
bool WaitFor(int fd, short events, int64_t deadline) {
    // After EINTR the remaining time is recomputed from the fixed deadline, so signals never
    // lengthen the total wait. Any ready result returns true, and the following recv or send
    // reports what actually happened.
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, Remaining(deadline));
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) throw EOSError(std::string("poll failed: ") + std::strerror(errno), errno);
    }
}

std::string AddressText(const sockaddr* sa) {
    // Starts as "?" so the text stays printable if inet_ntop fails.
    char host[INET6_ADDRSTRLEN] = "?";
    uint16_t port = 0;
    if (sa->sa_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        port = ntohs(in->sin_port);
        return std::string(host) + ":" + std::to_string(port);
    }
    if (sa->sa_family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        port = ntohs(in6->sin6_port);
        // Appended piece by piece: GCC 12 at -O3 warns falsely about "[" + std::string.
        std::string text = "[";
        text += host;
        text += "]:";
        text += std::to_string(port);
        return text;
    }
    return "?";
}

void SetNoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

TRpcSocket& TRpcSocket::operator=(TRpcSocket&& other) noexcept {
    if (this != &other) {
        Close();
        fFd = other.fFd;
        other.fFd = -1;
    }
    return *this;
}

TRpcSocket TRpcSocket::Connect(const std::string& host, uint16_t port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string where = host + ":" + std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0)
        throw EOSError("cannot resolve the server address " + where + ": " + gai_strerror(rc) +
                           "; check the server name in the configuration",
                       rc);
    std::string lastError = "no address";
    int lastErrno = 0;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        // Non-blocking, so connect returns EINPROGRESS and the wait for it can be bounded by
        // timeoutMs.
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0) {
            lastErrno = errno;
            lastError = std::strerror(errno);
            continue;
        }
        // The wrapper closes the descriptor on each continue below when the next address is tried.
        TRpcSocket s(fd);
        int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            if (!WaitFor(fd, POLLOUT, Deadline(timeoutMs))) {
                lastErrno = ETIMEDOUT;
                lastError = "no answer within " + std::to_string(timeoutMs) + " ms";
                continue;
            }
            // After the socket becomes writable, SO_ERROR tells whether the connect succeeded;
            // copying it into errno lets the shared failure branch below record it.
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            r = err == 0 ? 0 : -1;
            errno = err;
        }
        if (r != 0) {
            lastErrno = errno;
            lastError = std::strerror(errno);
            continue;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // Nagle's delay is off so a small frame such as a call goes out at once instead of waiting
        // to be merged with later data.
        SetNoDelay(fd);
        ::freeaddrinfo(list);
        // The list is freed by hand before each return because nothing owns it; returning s hands
        // the descriptor over.
        return s;
    }
    ::freeaddrinfo(list);
    throw EOSError("cannot connect to the application server at " + where + ": " + lastError +
                       "; check that the server runs and that address and port are configured right",
                   lastErrno);
}

TRpcSocket TRpcSocket::Listen(const std::string& host, uint16_t port, int backlog) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string where = host + ":" + std::to_string(port);
    // An empty host passes null, which with AI_PASSIVE yields the wildcard addresses of each
    // family.
    const int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0) throw EOSError("cannot resolve the listening address " + where + ": " + gai_strerror(rc), rc);
    std::string lastError = "no address";
    int lastErrno = 0;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            lastErrno = errno;
            lastError = std::strerror(errno);
            continue;
        }
        TRpcSocket s(fd);
        // SO_REUSEADDR lets a restarted server bind the port while connections of the previous run
        // are still in TIME_WAIT.
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, backlog) != 0) {
            lastErrno = errno;
            lastError = std::strerror(errno);
            continue;
        }
        ::freeaddrinfo(list);
        return s;
    }
    ::freeaddrinfo(list);
    throw EOSError("cannot listen on " + where + ": " + lastError +
                       "; choose another port or stop the program that uses it",
                   lastErrno);
}

// Gives an invalid socket on time-out, for a closed listener, or when accept4 fails, including
// after ShutdownBoth; the accepted socket is left blocking.
TRpcSocket TRpcSocket::Accept(int timeoutMs) {
    if (fFd < 0) return {};
    if (!WaitFor(fFd, POLLIN, Deadline(timeoutMs))) return {};
    const int fd = ::accept4(fFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return {};
    SetNoDelay(fd);
    return TRpcSocket(fd);
}

uint16_t TRpcSocket::LocalPort() const {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getsockname(fFd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
    if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    return 0;
}

std::string TRpcSocket::PeerText() const {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getpeername(fFd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return "?";
    return AddressText(reinterpret_cast<sockaddr*>(&ss));
}

// `idle` only matters before the first byte: a time-out then is an idle connection, later it is a
// frame that stalled. End of stream or ECONNRESET before the first byte is a clean close only when
// eofAllowed is set.
bool TRpcSocket::ReadExact(char* buffer, size_t n, int64_t deadline, bool idle, bool eofAllowed) {
    size_t got = 0;
    while (got < n) {
        if (!WaitFor(fFd, POLLIN, deadline)) {
            if (idle && got == 0) throw ERpcTimeout("the connection was idle too long", true);
            throw ERpcTimeout("a frame did not arrive completely in time", false);
        }
        const ssize_t r = ::recv(fFd, buffer + got, n - got, 0);
        if (r == 0) {
            if (eofAllowed && got == 0) return false;
            throw ERpcProtocolError("truncated frame: the connection ended inside a frame");
        }
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            if (errno == ECONNRESET && eofAllowed && got == 0) return false;
            throw EOSError(std::string("reading from the connection failed: ") + std::strerror(errno), errno);
        }
        got += static_cast<size_t>(r);
    }
    return true;
}

std::optional<TRpcFrame> TRpcSocket::ReadFrame(uint32_t maxPayload, int idleTimeoutMs, int readTimeoutMs,
                                               TRpcCharge* charge) {
    char head[4];
    // The first byte waits as long as the idle time-out allows; the rest of the frame must
    // arrive within the read time-out, so a trickling peer cannot hold the thread.
    if (!ReadExact(head, 1, Deadline(idleTimeoutMs), true, true)) return std::nullopt;
    const int64_t deadline = Deadline(readTimeoutMs);
    ReadExact(head + 1, 3, deadline, false, false);
    uint32_t length = 0;
    // Big-endian: bytes 00 00 01 05 give 261, one type byte plus 260 payload bytes.
    for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<uint8_t>(head[i]);
    // The length is judged before anything else is read or allocated.
    if (length == 0) throw ERpcProtocolError("malformed frame: zero length");
    // Zero was rejected above, so length - 1 cannot wrap around.
    if (length - 1 > maxPayload)
        throw ERpcFrameTooLarge("frame of " + std::to_string(length - 1) + " bytes exceeds the limit of " +
                                    std::to_string(maxPayload) + " bytes",
                                length - 1);
    // The payload is charged before it is allocated. While the budget is full the read retries
    // every 5 ms; once the read deadline passes, Add raises ERpcBusy. With no deadline it keeps
    // waiting.
    if (charge) {
        while (!charge->TryAdd(length - 1)) {
            if (deadline >= 0 && NowMs() >= deadline) charge->Add(length - 1);  // raises ERpcBusy
            ::usleep(5000);
        }
    }
    char type;
    ReadExact(&type, 1, deadline, false, false);
    TRpcFrame frame;
    // The type byte is not checked here; unknown values reach the caller as they are.
    frame.Type = static_cast<TRpcFrameType>(static_cast<uint8_t>(type));
    frame.Payload.resize(length - 1);
    // A length of 1 means an empty payload, so no read is needed.
    if (length > 1) ReadExact(frame.Payload.data(), length - 1, deadline, false, false);
    return frame;
}

void TRpcSocket::WriteAll(std::string_view data, int timeoutMs) {
    const int64_t deadline = Deadline(timeoutMs);
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of SIGPIPE; MSG_DONTWAIT
        // makes a full buffer report EAGAIN, so the wait goes through poll with the deadline.
        const ssize_t r = ::send(fFd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r > 0) {
            sent += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fFd, POLLOUT, deadline)) throw ERpcTimeout("the peer did not take the answer in time", false);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        throw EOSError(std::string("writing to the connection failed: ") + std::strerror(errno), errno);
    }
}

// Only shuts the connection down and keeps the descriptor open, so a thread blocked in poll or
// recv on it wakes to the end of the connection without the descriptor being closed under it.
void TRpcSocket::ShutdownBoth() {
    if (fFd >= 0) ::shutdown(fFd, SHUT_RDWR);
}

void TRpcSocket::Close() {
    if (fFd >= 0) {
        ::close(fFd);
        // Resetting to -1 makes a second Close, or the destructor after a move, do nothing.
        fFd = -1;
    }
}

void RpcParseEndpoint(const std::string& text, std::string& host, uint16_t& port) {
    std::string portText;
    // Bracketed IPv6: "[::1]:2211" finds ']' at 4, giving host "::1" and port text "2211".
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            throw EConvertError("\"" + text + "\" is not HOST:PORT; write an IPv6 address as [::1]:2211");
        host = text.substr(1, close - 1);
        portText = text.substr(close + 2);
    } else {
        // The last colon splits the text, so "::1:2211" gives host "::1"; a leading colon, as in
        // ":2211", is rejected because the host would be empty.
        const size_t colon = text.rfind(':');
        if (colon == std::string::npos || colon == 0)
            throw EConvertError("\"" + text + "\" is not HOST:PORT; write for example 127.0.0.1:2211");
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
    }
    char* end = nullptr;
    errno = 0;
    // An empty port uses 70000 so it fails the range check below without calling strtoul. Trailing
    // characters such as "80x" leave *end non-zero, and an overflow sets errno; port 0 is
    // accepted.
    const unsigned long value = portText.empty() ? 70000 : std::strtoul(portText.c_str(), &end, 10);
    if (portText.empty() || *end != '\0' || errno != 0 || value > 65535)
        throw EConvertError("\"" + portText + "\" is not a port number (0 to 65535) in \"" + text + "\"");
    port = static_cast<uint16_t>(value);
}

}  // namespace plat

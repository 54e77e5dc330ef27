// The XML HTTP request component and the transfer under it, against a small HTTP server on the
// loopback interface run by the test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/net/HttpRequest.h"
#include "platform/widgets/XMLHTTP.h"

using namespace plat;

namespace {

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
    std::string LastRequest() const { return fLast; }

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
            fLast = head;
            ::send(c, fAnswer.data(), fAnswer.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    std::string fAnswer;
    int fListen = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::string fLast;
    std::thread fThread;
};

// A loopback port nobody listens on.
int ClosedPort() {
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

}  // namespace

TEST(XmlHttp, SynchronousGetGivesStatusAndAnswer) {
    TTinyServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: text/html\r\n\r\nhello");
    TXMLHTTP http(nullptr);
    http.open("Get", server.Url("/Server/ReportView.aspx?UserID=U001&CompanyID=C01&IsPageBreak='N'"), false);
    http.send();
    EXPECT_EQ(http.readyState(), 4);
    EXPECT_EQ(http.status(), 200);
    EXPECT_EQ(http.statusText(), "OK");
    EXPECT_EQ(http.responseText(), "hello");
    // The query goes out as built: "&" and "'" unchanged.
    EXPECT_EQ(server.LastRequest().rfind("GET /Server/ReportView.aspx?UserID=U001&CompanyID=C01&IsPageBreak='N' HTTP/1.1\r\n", 0), 0u)
        << server.LastRequest();
}

TEST(XmlHttp, AnErrorStatusIsAnAnswerNotAFailure) {
    TTinyServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    TXMLHTTP http(nullptr);
    http.open("GET", server.Url("/missing"), false);
    EXPECT_NO_THROW(http.send());
    EXPECT_EQ(http.status(), 404);
    EXPECT_EQ(http.statusText(), "Not Found");
}

TEST(XmlHttp, UnreachableSitesAndBadAddressesRaise) {
    const struct {
        std::string url;
        std::string cause;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/Server/ReportView.aspx", "127.0.0.1"},
        {"/Server/ReportView.aspx?UserID=U001", "/Server/ReportView.aspx"},  // no site configured
        {"file:///etc/passwd", "file:///etc/passwd"},                          // not http(s)
        {"", "address is empty"},
    };
    for (const auto& c : cases) {
        TXMLHTTP http(nullptr);
        http.open("Get", c.url, false);
        try {
            http.send();
            ADD_FAILURE() << "no failure for " << c.url;
        } catch (const EXMLHTTPError& e) {
            EXPECT_NE(e.Message().find(c.cause), std::string::npos) << e.Message();
            EXPECT_EQ(http.readyState(), 0);
            EXPECT_THROW(http.status(), EXMLHTTPError);
        }
    }
}

TEST(XmlHttp, MisuseIsRefusedWithAReason) {
    TXMLHTTP http(nullptr);
    EXPECT_THROW(http.send(), EXMLHTTPError);                     // not opened
    EXPECT_THROW(http.open("GET", "http://127.0.0.1/", true), EXMLHTTPError);  // asynchronous
    http.open("PATCH", "http://127.0.0.1/", false);
    EXPECT_THROW(http.send(), EXMLHTTPError);
}

TEST(XmlHttp, RequestLineEscapesOnlyWhatAUrlCannotCarry) {
    EXPECT_EQ(EscapeUrlForRequest("http://h/p?UserID=A B&x=费"), "http://h/p?UserID=A%20B&x=%E8%B4%B9");
    EXPECT_EQ(EscapeUrlForRequest("http://h/p?a=1&b='N'&c=%41#f"), "http://h/p?a=1&b='N'&c=%41#f");
    EXPECT_EQ(EscapeUrlForRequest("x<y>\"z\"|{}"), "x%3Cy%3E%22z%22%7C%7B%7D");
}

TEST(XmlHttp, ABlankInAValueReachesTheSiteEscaped) {
    TTinyServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    TXMLHTTP http(nullptr);
    http.open("GET", server.Url("/v?UserID=A B&CompanyID=C&D"), false);
    http.send();
    EXPECT_EQ(server.LastRequest().rfind("GET /v?UserID=A%20B&CompanyID=C&D HTTP/1.1\r\n", 0), 0u) << server.LastRequest();
}

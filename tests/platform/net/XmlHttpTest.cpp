// The XML HTTP request component and the transfer under it, against a small HTTP server on the
// loopback interface run by the test.
#include <gtest/gtest.h>

#include "platform/net/HttpRequest.h"
#include "platform/net/LoopbackHttpServer.h"
#include "platform/widgets/XMLHTTP.h"

using namespace plat;
using xqnettest::ClosedPort;
using xqnettest::TTinyServer;

// The server's answer declares Content-Length 5, so responseText must hold exactly the five body
// bytes. A readyState of 4 right after a synchronous send shows the transfer finished before send
// returned. The method is given as "Get", yet the request line checked below starts with "GET", so
// the method goes out in upper case.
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

// A 404 reply is still a completed exchange, so send must not throw; status and statusText carry
// the server's status line as it was read.
TEST(XmlHttp, AnErrorStatusIsAnAnswerNotAFailure) {
    TTinyServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    TXMLHTTP http(nullptr);
    http.open("GET", server.Url("/missing"), false);
    EXPECT_NO_THROW(http.send());
    EXPECT_EQ(http.status(), 404);
    EXPECT_EQ(http.statusText(), "Not Found");
}

// Each case pairs a URL with a fragment its error message must contain, so the failure names its
// cause: the unreachable host, the path with no site, the scheme that is not http(s), or the empty
// address. After the failure readyState is back at 0 and status itself throws, so no stale answer
// can be read.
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

// PATCH is accepted by open and refused only at send, while an asynchronous open is refused at
// once.
TEST(XmlHttp, MisuseIsRefusedWithAReason) {
    TXMLHTTP http(nullptr);
    EXPECT_THROW(http.send(), EXMLHTTPError);                     // not opened
    EXPECT_THROW(http.open("GET", "http://127.0.0.1/", true), EXMLHTTPError);  // asynchronous
    http.open("PATCH", "http://127.0.0.1/", false);
    EXPECT_THROW(http.send(), EXMLHTTPError);
}

// Only characters a request line cannot carry are percent-encoded: a blank becomes %20, and each
// byte of a multibyte UTF-8 character is encoded on its own. "&", "'", "#" and an existing "%41"
// pass through untouched, so a URL that is already escaped is not escaped twice.
TEST(XmlHttp, RequestLineEscapesOnlyWhatAUrlCannotCarry) {
    EXPECT_EQ(EscapeUrlForRequest("http://h/p?UserID=A B&x=费"), "http://h/p?UserID=A%20B&x=%E8%B4%B9");
    EXPECT_EQ(EscapeUrlForRequest("http://h/p?a=1&b='N'&c=%41#f"), "http://h/p?a=1&b='N'&c=%41#f");
    EXPECT_EQ(EscapeUrlForRequest("x<y>\"z\"|{}"), "x%3Cy%3E%22z%22%7C%7B%7D");
}

// The blank in the value reaches the server as %20, while "&D", which has no "=", is sent
// unchanged.
TEST(XmlHttp, ABlankInAValueReachesTheSiteEscaped) {
    TTinyServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    TXMLHTTP http(nullptr);
    http.open("GET", server.Url("/v?UserID=A B&CompanyID=C&D"), false);
    http.send();
    EXPECT_EQ(server.LastRequest().rfind("GET /v?UserID=A%20B&CompanyID=C&D HTTP/1.1\r\n", 0), 0u) << server.LastRequest();
}

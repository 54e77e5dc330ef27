// The real web service library (stage/ext/CallWebService.so) behind CallWebService, against a
// one-shot SOAP server on the loopback interface.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "environment/LibXml.h"
#include "environment/fixtures/Installation.h"
#include "platform/system/Library.h"

using namespace plat;
using namespace qm;

namespace {

// Accepts one connection, keeps the request, answers with `reply` (status line included).
class OneShotServer {
public:
    // Binding to port 0 lets the system pick a free loopback port, which getsockname then reads
    // back for Url. The backlog of 1 matches the single connection that is served.
    explicit OneShotServer(std::string reply) : fReply(std::move(reply)) {
        fSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(fSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fSocket, reinterpret_cast<sockaddr*>(&addr), &len);
        fPort = ntohs(addr.sin_port);
        listen(fSocket, 1);
        fThread = std::thread([this] { Serve(); });
    }
    // The listening socket is shut down before joining. That makes an accept still waiting fail,
    // so Serve returns and join does not block when no client ever connected.
    ~OneShotServer() {
        shutdown(fSocket, SHUT_RDWR);
        if (fThread.joinable()) fThread.join();
        close(fSocket);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(fPort) + "/ws"; }
    // Joining first means the serving thread has finished writing fRequest before it is read.
    std::string Request() {
        if (fThread.joinable()) fThread.join();
        return fRequest;
    }

private:
    // Reads until the header block ends, then keeps reading until the body's length is reached.
    // For example, headers ending at index 100 with Content-Length 50 give want = 100 + 4 + 50 =
    // 154. Without the header, only the header block is awaited. A closed or failed receive also
    // ends the loop.
    void Serve() {
        int c = accept(fSocket, nullptr, nullptr);
        if (c < 0) return;
        char buf[4096];
        size_t want = std::string::npos;
        while (fRequest.size() < want) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            fRequest.append(buf, static_cast<size_t>(n));
            size_t end = fRequest.find("\r\n\r\n");
            if (end != std::string::npos && want == std::string::npos) {
                // The match needs exactly "Content-Length: ", which is 16 characters long. stoul
                // reads the digits after it and stops at the line break.
                size_t at = fRequest.find("Content-Length: ");
                want = end + 4 + (at == std::string::npos ? 0 : std::stoul(fRequest.substr(at + 16)));
            }
        }
        send(c, fReply.data(), fReply.size(), 0);
        close(c);
    }
    std::string fReply, fRequest;
    int fSocket = -1;
    int fPort = 0;
    std::thread fThread;
};

// Content-Length counts the body's bytes, which is what Serve on the client side and the library
// rely on to find the end.
std::string HttpReply(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Wraps the given elements in a SOAP envelope and Body, with an XML declaration.
std::string SoapBody(const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
           inner + "</soap:Body></soap:Envelope>";
}

// Each test runs against the staged library that LinkStagedLibrary puts in place after the
// installation has been set up.
class RealWebService : public envtest::Installation {
protected:
    void SetUp() override {
        envtest::Installation::SetUp();
        LinkStagedLibrary("CallWebService.so");
    }
};

// The return element holds escaped XML, so the answer is expected to be its unescaped text. The
// request must post to the URL's path, carry the operation as SOAPAction, and wrap the escaped
// request in an element named after the part after the dot, in namespace urn:PORTAL.
TEST_F(RealWebService, PostsTheOperationAndWritesTheReturnValue) {
    OneShotServer server(HttpReply(
        200, SoapBody("<getAllUserResponse><return>&lt;Result&gt;&lt;Status code=\"0\"/&gt;&lt;Record "
                      "n=\"费用\"/&gt;&lt;/Result&gt;</return></getAllUserResponse>")));
    std::string answer = CallWebService(server.Url(), "PORTAL.getAllUser", "<Request user=\"A\"/>");
    EXPECT_EQ(answer, "<Result><Status code=\"0\"/><Record n=\"费用\"/></Result>");
    std::string request = server.Request();
    EXPECT_NE(request.find("POST /ws "), std::string::npos);
    EXPECT_NE(request.find("SOAPAction: \"PORTAL.getAllUser\""), std::string::npos);
    EXPECT_NE(request.find("<getAllUser xmlns=\"urn:PORTAL\"><request>&lt;Request user=&quot;A&quot;/&gt;</request>"),
              std::string::npos)
        << request;
    // Whatever temporary file the call used must be gone afterwards.
    EXPECT_TRUE(std::filesystem::is_empty(fRoot / "tmp"));
}

TEST_F(RealWebService, FaultsAndRefusedConnectionsRaise) {
    {
        // A status 500 reply with a fault is expected to raise, carrying the faultstring as the
        // message.
        OneShotServer server(HttpReply(500, SoapBody("<soap:Fault><faultcode>soap:Server</faultcode>"
                                                     "<faultstring>No such user</faultstring></soap:Fault>")));
        try {
            CallWebService(server.Url(), "PORTAL.getAllUser", "<Request/>");
            FAIL() << "no error";
        } catch (const EWebServiceError& e) {
            EXPECT_STREQ(e.what(), "No such user");
        }
    }
    // The second server answers one call and is then destroyed, so its port no longer accepts and
    // the next call to the same URL must raise.
    std::string url;
    {
        OneShotServer gone(HttpReply(200, ""));
        url = gone.Url();
        CallWebService(url, "op", "");  // lets the one connection through
    }
    EXPECT_THROW(CallWebService(url, "op", "<Request/>"), EWebServiceError);
    EXPECT_TRUE(std::filesystem::is_empty(fRoot / "tmp"));
}

// When the return element holds elements instead of text, the answer is their XML as written, with
// "&amp;" kept escaped.
TEST_F(RealWebService, AnElementAnswerComesAsItsXmlText) {
    OneShotServer server(HttpReply(
        200, SoapBody("<getAllUserResponse><return><Response><Status code=\"0\"/><Records><Record>"
                      "<Field name=\"Name\" value=\"王建国 &amp; Co\"/></Record></Records></Response></return>"
                      "</getAllUserResponse>")));
    EXPECT_EQ(CallWebService(server.Url(), "PORTAL.getAllUser", "<Request/>"),
              "<Response><Status code=\"0\"/><Records><Record><Field name=\"Name\" value=\"王建国 &amp; "
              "Co\"/></Record></Records></Response>");
}

TEST_F(RealWebService, NeverWritesThroughALinkAtTheResultName) {
    // The library is loaded directly so the entry point can be given a result path of the test's
    // choosing.
    HMODULE library = LoadLibrary(std::string(XQ_STAGE_DIR) + "/ext/CallWebService.so");
    ASSERT_NE(library, nullptr);
    auto call = reinterpret_cast<TCallWebServiceFx>(GetProcAddress(library, "CallWebServiceFx"));
    ASSERT_NE(call, nullptr);
    // The result path is a symbolic link in tmp pointing at a file outside it. The call must
    // return nonzero and leave that file's content as "keep".
    const std::filesystem::path target = fRoot / "victim.txt", planted = fRoot / "tmp" / "~Velin_planted.tmp";
    envtest::WriteFile(target, "keep");
    std::filesystem::create_symlink(target, planted);
    OneShotServer server(HttpReply(200, SoapBody("<r><return>answer</return></r>")));
    EXPECT_NE(call(server.Url().c_str(), "op", "<Request/>", planted.c_str()), 0);
    EXPECT_EQ(envtest::ReadFile(target), "keep");
    FreeLibrary(library);
}

}  // namespace

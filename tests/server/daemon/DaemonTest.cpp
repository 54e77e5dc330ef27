// The daemon as users run it: the staged executable on a loopback port, its durability, its
// resistance to broken peers, the shared secret, and the clients around it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <set>
#include <thread>

#include "platform/core/Automation.h"
#include "platform/net/RpcClient.h"
#include "server/ServerTestSupport.h"
#include "server/dmReportCounter.h"

using namespace plat;

namespace {

const std::string kServer = rcs::kServerClassName;

Variant Record(const std::string& name) {
    return VarArrayOf({Variant(name), Variant("U001"), Variant("20240305"), Variant("XQTR37"), Variant("ed08.text;"),
                       Variant("v"), Variant(false)});
}

int SchemeCount(TAutoObject& s) {
    Variant key = VarArrayOf({Variant("U001"), Variant("XQTR37")});
    s.Call("LoadTable", {Ref(key)});
    return s.Call("ProviderRead", {Variant("pvdConSave")})[1].ElementCount(1);
}

// A raw connection for speaking the protocol wrongly on purpose.
struct TRaw {
    explicit TRaw(uint16_t port) : Socket(TRpcSocket::Connect("127.0.0.1", port, 5000)) {}
    void Hello(const std::string& name = kServer) {
        std::string p;
        RpcPutU32(p, kRpcMagic);
        RpcPutU16(p, kRpcVersion);
        RpcPutText(p, name);
        Socket.WriteFrame(TRpcFrameType::Hello, p, 5000);
    }
    std::optional<TRpcFrame> Read() { return Socket.ReadFrame(64u << 20, 5000, 5000); }
    std::string FatalText() {
        auto f = Read();
        if (!f) return "<closed>";
        if (f->Type != TRpcFrameType::Fatal) return "<frame " + std::to_string(int(f->Type)) + ">";
        std::string_view in = f->Payload;
        return RpcGetText(in, 1u << 20);
    }
    // True when the daemon closed the connection (possibly after a last frame).
    bool ClosedByPeer() {
        try {
            while (Read()) {
            }
            return true;
        } catch (const ERpcTimeout&) {
            return false;  // still open
        } catch (const std::exception&) {
            return true;  // a reset counts as closed
        }
    }
    TRpcSocket Socket;
};

class DaemonTest : public ::testing::Test {
protected:
    rcstest::TTempInstall install;
};

}  // namespace

TEST_F(DaemonTest, AcknowledgedWritesSurviveSigkill) {
    rcstest::TDaemonProcess daemon(install.Dir());
    std::vector<std::string> jobs;
    {
        auto s = RpcConnectObject("127.0.0.1", daemon.Port(), kServer);
        for (int i = 0; i < 20; ++i) {
            Variant r = Record("scheme-" + std::to_string(i));
            ASSERT_EQ(s->Call("InsertConTable", {Ref(r)}).AsString(), "");
        }
        jobs.push_back(s->Call("Request", {rcstest::MakeJobRequest()}).AsString());
        daemon.Stop(SIGKILL);
    }
    daemon.Start();
    auto s = RpcConnectObject("127.0.0.1", daemon.Port(), kServer);
    EXPECT_EQ(SchemeCount(*s), 20);
    Variant key = VarArrayOf({Variant("U001"), Variant("XQTR37")});
    s->Call("LoadTable", {Ref(key)});
    const Variant stored = s->Call("ProviderRead", {Variant("pvdJobs")});
    ASSERT_EQ(stored[1].ElementCount(1), 1);
    EXPECT_EQ(stored[1][0][0].AsString(), jobs[0]);
}

TEST_F(DaemonTest, BrokenPeersGetAnAnswerOrAClosedConnectionAndOthersAreServed) {
    rcstest::TDaemonProcess daemon(install.Dir(), {"--read-timeout", "2"});
    auto good = RpcConnectObject("127.0.0.1", daemon.Port(), kServer);
    const uint16_t port = daemon.Port();

    {  // a call before the hand-shake
        TRaw raw(port);
        raw.Socket.WriteFrame(TRpcFrameType::Call, "garbage", 1000);
        EXPECT_EQ(raw.FatalText(), "expected a hello frame first; this is the application server's protocol");
    }
    {  // not our protocol at all
        TRaw raw(port);
        raw.Socket.WriteAll("GET / HTTP/1.1\r\nHost: x\r\n\r\n", 1000);
        EXPECT_NE(raw.FatalText().find("exceeds the limit"), std::string::npos);
        EXPECT_TRUE(raw.ClosedByPeer());
    }
    {  // an unknown server name
        TRaw raw(port);
        raw.Hello("Evil.Class1");
        EXPECT_EQ(raw.FatalText(),
                  "unknown server name \"Evil.Class1\"; this server offers ReportCounterS.dmReportCounter");
    }
    {  // an oversized frame is refused from its header alone
        TRaw raw(port);
        raw.Hello();
        ASSERT_EQ(raw.Read()->Type, TRpcFrameType::Ready);
        std::string head;
        RpcPutU32(head, 0x7FFFFFF0u);
        RpcPutU8(head, static_cast<uint8_t>(TRpcFrameType::Call));
        raw.Socket.WriteAll(head, 1000);
        EXPECT_EQ(raw.FatalText(), "frame of 2147483631 bytes exceeds the limit of 16777216 bytes");
        EXPECT_TRUE(raw.ClosedByPeer());
    }
    {  // a malformed call inside an intact frame: an error answer, and the connection goes on
        TRaw raw(port);
        raw.Hello();
        ASSERT_EQ(raw.Read()->Type, TRpcFrameType::Ready);
        std::string payload;
        RpcPutU32(payload, 5);
        RpcPutU8(payload, 0);
        RpcPutText(payload, "SQLType");
        RpcPutU16(payload, 1);
        RpcPutU8(payload, 0);
        RpcPutU16(payload, 0x0042);  // unknown value type
        raw.Socket.WriteFrame(TRpcFrameType::Call, payload, 1000);
        auto answer = raw.Read();
        ASSERT_TRUE(answer && answer->Type == TRpcFrameType::Error);
        std::string message;
        EXPECT_EQ(RpcDecodeError(answer->Payload, message), 5u);
        EXPECT_EQ(message, "malformed frame: unknown value type 66");
        TRpcCall call;
        call.CallId = 6;
        call.Member = "SQLType";
        raw.Socket.WriteFrame(TRpcFrameType::Call, RpcEncodeCall(call), 1000);
        answer = raw.Read();
        ASSERT_TRUE(answer && answer->Type == TRpcFrameType::Result);
        EXPECT_EQ(RpcDecodeResult(answer->Payload).Result.AsInteger(), rcs::kSqlTypeSqlite);
    }
    {  // a frame cut short and then silence: closed after the read time-out
        TRaw raw(port);
        raw.Hello();
        ASSERT_EQ(raw.Read()->Type, TRpcFrameType::Ready);
        std::string head;
        RpcPutU32(head, 100);
        RpcPutU8(head, static_cast<uint8_t>(TRpcFrameType::Call));
        raw.Socket.WriteAll(head + "only a part", 1000);
        EXPECT_TRUE(raw.ClosedByPeer());
    }
    {  // a frame cut short by the peer closing
        TRaw raw(port);
        raw.Hello();
        ASSERT_EQ(raw.Read()->Type, TRpcFrameType::Ready);
        raw.Socket.WriteAll(std::string("\x00\x00\x00\x50\x10\x00\x00", 7), 1000);
    }
    {  // a zero-length frame and an unknown frame type
        TRaw raw(port);
        raw.Hello();
        ASSERT_EQ(raw.Read()->Type, TRpcFrameType::Ready);
        raw.Socket.WriteAll(std::string(4, '\0'), 1000);
        EXPECT_EQ(raw.FatalText(), "malformed frame: zero length");
        TRaw other(port);
        other.Hello();
        ASSERT_EQ(other.Read()->Type, TRpcFrameType::Ready);
        other.Socket.WriteFrame(static_cast<TRpcFrameType>(0x77), "", 1000);
        EXPECT_EQ(other.FatalText(), "unexpected frame type 119 after the hand-shake");
    }
    // The well-behaved client connected before all this is still served, and so is a new one.
    EXPECT_EQ(good->Call("SQLType").AsInteger(), rcs::kSqlTypeSqlite);
    Variant r = Record("after-the-storm");
    EXPECT_EQ(RpcConnectObject("127.0.0.1", port, kServer)->Call("InsertConTable", {Ref(r)}).AsString(), "");
    EXPECT_TRUE(daemon.Alive());
}

TEST_F(DaemonTest, IdleConnectionsAreClosed) {
    rcstest::TDaemonProcess daemon(install.Dir(), {"--idle-timeout", "1"});
    TRaw raw(daemon.Port());
    raw.Hello();
    ASSERT_EQ(raw.Read()->Type, TRpcFrameType::Ready);
    EXPECT_EQ(raw.FatalText(), "closing the connection after 1 s without a call");
    EXPECT_TRUE(raw.ClosedByPeer());
}

TEST_F(DaemonTest, SharedSecretIsRequiredWhenConfigured) {
    rcstest::TTempInstall secured("[ReportCounterS]\nSharedSecret=correct horse\n");
    rcstest::TDaemonProcess daemon(secured.Dir());
    const uint16_t port = daemon.Port();
    auto refusal = [&](const std::string& secret) -> std::string {
        TRpcClientOptions options;
        options.Secret = secret;
        try {
            RpcConnectObject("127.0.0.1", port, kServer, options);
            return "<accepted>";
        } catch (const EOleError& e) {
            return e.what();
        }
    };
    EXPECT_EQ(refusal(""), "the application server at 127.0.0.1:" + std::to_string(port) +
                               " requires a shared secret; configure the same secret for the client");
    EXPECT_EQ(refusal("wrong horse"), "the application server at 127.0.0.1:" + std::to_string(port) +
                                          " refused the connection: authentication failed: the shared secret does not match");
    {  // skipping the proof and calling at once is refused as well
        TRaw raw(port);
        raw.Hello();
        ASSERT_EQ(raw.Read()->Type, TRpcFrameType::Challenge);
        TRpcCall call;
        call.Member = "SQLType";
        raw.Socket.WriteFrame(TRpcFrameType::Call, RpcEncodeCall(call), 1000);
        EXPECT_EQ(raw.FatalText(), "authentication required: this server needs the shared secret");
    }
    TRpcClientOptions options;
    options.Secret = "correct horse";
    auto conn = TRpcConnection::Open("127.0.0.1", port, kServer, options);
    EXPECT_TRUE(conn->Authenticated());
    TRemoteAutoObject s(conn);
    // An authenticated connection may administer rights.
    Variant entry = VarArrayOf({Variant("*"), Variant("U001"), Variant("*"), Variant("YYYYYYNNYY")});
    EXPECT_EQ(s.Call("SetPower", {Ref(entry)}).AsString(), "");
    EXPECT_EQ(s.Call("GetPower", {VarArrayOf({Variant("DEMO"), Variant("U001"), Variant("XQTR37"), Variant("")})})[1]
                  .AsString(),
              "DEMO,U001,XQTR37,YYYYYYNNYY");
    // A client holding a secret does not accept a server that asks for none.
    rcstest::TDaemonProcess open(install.Dir());
    try {
        RpcConnectObject("127.0.0.1", open.Port(), kServer, options);
        FAIL() << "a server without the secret was accepted";
    } catch (const EOleError& e) {
        EXPECT_NE(std::string(e.what()).find("did not prove the shared secret"), std::string::npos) << e.what();
    }
}

TEST_F(DaemonTest, ConnectionsBeyondTheLimitAreToldTheServerIsBusy) {
    rcstest::TTempInstall small("[ReportCounterS]\nMaxConnections=1\n");
    rcstest::TDaemonProcess daemon(small.Dir());
    auto first = RpcConnectObject("127.0.0.1", daemon.Port(), kServer);
    try {
        RpcConnectObject("127.0.0.1", daemon.Port(), kServer);
        FAIL() << "a connection beyond the limit was served";
    } catch (const EOleError& e) {
        EXPECT_NE(std::string(e.what()).find("the server is busy: 1 connections are open; try again later"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(first->Call("SQLType").AsInteger(), rcs::kSqlTypeSqlite);
}

TEST_F(DaemonTest, ConcurrentClientsGetDistinctJobNumbers) {
    rcstest::TDaemonProcess daemon(install.Dir());
    constexpr int kClients = 4, kEach = 15;
    std::vector<std::vector<std::string>> numbers(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&, c] {
            auto s = RpcConnectObject("127.0.0.1", daemon.Port(), kServer);
            for (int i = 0; i < kEach; ++i) numbers[c].push_back(s->Call("Request", {rcstest::MakeJobRequest()}).AsString());
        });
    for (auto& t : threads) t.join();
    std::set<std::string> all;
    for (const auto& list : numbers)
        for (const std::string& n : list) {
            EXPECT_EQ(n.size(), 8u) << n;
            all.insert(n);
        }
    EXPECT_EQ(all.size(), size_t{kClients * kEach});
}

TEST_F(DaemonTest, ClassRegistryCreatesTheInProcessServerFromTheModule) {
    // A client installation without a server folder: the in-process server takes ClientPath.
    rcstest::TInProcessRegistration registration(install);
    Variant server(CreateOleObject("ReportCounterS.dmReportCounter"));
    Variant r = Record("in-process");
    EXPECT_EQ(OleCall(server, "InsertConTable", {Ref(r)}).AsString(), "");
    EXPECT_EQ(SchemeCount(*server.AsObject()), 1);
    EXPECT_TRUE(rcstest::fs::exists(install.Path("Data/ReportCounterS.db")));
}

TEST_F(DaemonTest, CommandLineClientRunsCommandsOnOneConnection) {
    const std::string cli = rcstest::StageDir() + "/bin/reportcounter-cli";
    const std::string record =
        "[\"Plan\", \"U001\", \"20240305\", \"XQTR37\", \"ed08.text;\", {\"$wide\": \"值\"}, true]";
    rcstest::TDaemonProcess daemon(install.Dir());
    for (const std::vector<std::string>& where :
         {std::vector<std::string>{"--install", install.Dir()}, std::vector<std::string>{"--connect", daemon.Endpoint()}}) {
        std::vector<std::string> args = where;
        for (const char* w : {"call", "InsertConTable"}) args.push_back(w);
        args.push_back(record);
        for (const char* w : {"then", "call", "LoadTable", "[\"U001\", \"XQTR37\"]", "then", "provider", "pvdConSave"})
            args.push_back(w);
        const auto run = rcstest::RunProgram(cli, args, install.Dir());
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        const std::string expected =
            "{\"result\": \"\", \"args\": [[\"Plan\", \"U001\", \"20240305\", \"XQTR37\", \"ed08.text;\", {\"$wide\": \"值\"}, true]]}\n"
            "{\"result\": {\"$empty\": true}, \"args\": [[\"U001\", \"XQTR37\"]]}\n"
            "{\"NCONDITION\": \"Plan\", \"CREATOR\": \"U001\", \"PROGRAMME\": \"XQTR37\", \"SCONDITION\": \"ed08.text;\", "
            "\"VCONDITION\": \"值\", \"CREATE_DATE\": \"20240305\"}\n";
        EXPECT_EQ(run.Out, expected) << where[0];
    }
    const auto failed = rcstest::RunProgram(cli, {"--connect", daemon.Endpoint(), "call", "NoSuchMethod"}, install.Dir());
    EXPECT_EQ(failed.ExitCode, 1);
    EXPECT_TRUE(failed.Out.empty());
    EXPECT_NE(failed.Err.find("NoSuchMethod"), std::string::npos) << failed.Err;
    const auto badJson = rcstest::RunProgram(cli, {"--install", install.Dir(), "call", "LoadTable", "[oops"}, install.Dir());
    EXPECT_EQ(badJson.ExitCode, 1);
    EXPECT_NE(badJson.Err.find("argument 1 of LoadTable is not the JSON form of a value"), std::string::npos) << badJson.Err;
}

TEST_F(DaemonTest, LogsIntoTheInstallationItServes) {
    // The registry names no installation at all: the log still lands in the one served.
    const std::string registry = install.Path("registry.ini");
    std::ofstream(registry) << "";
    ::setenv("XQ_REGISTRY", registry.c_str(), 1);
    {
        rcstest::TDaemonProcess daemon(install.Dir());
        auto s = RpcConnectObject("127.0.0.1", daemon.Port(), kServer);
        Variant missing = VarArrayOf({Variant("Nope"), Variant("U001"), Variant("XQTR37")});
        EXPECT_NE(s->Call("DeleteConTable", {Ref(missing)}).AsString(), "");
    }
    ::unsetenv("XQ_REGISTRY");
    std::string log;
    for (const auto& entry : rcstest::fs::directory_iterator(install.Path("Log")))
        if (entry.path().filename().string().rfind("Alert_ReportCounterS_", 0) == 0) log += rcstest::Slurp(entry.path());
    EXPECT_NE(log.find("listening on 127.0.0.1:"), std::string::npos) << log;
    EXPECT_NE(log.find("DeleteConTable: no scheme named \"Nope\""), std::string::npos) << log;
}

// A call costs far more memory decoded than on the wire: an array of millions of empty elements
// in one 16 MiB frame is refused by what it would take, and the daemon stays small.
TEST_F(DaemonTest, AFrameIsBoundedByTheMemoryItsValuesTake) {
    rcstest::TDaemonProcess daemon(install.Dir());
    TRaw raw(daemon.Port());
    raw.Hello();
    ASSERT_EQ(raw.Read()->Type, TRpcFrameType::Ready);
    const uint32_t count = 8'000'000;
    std::string payload;
    RpcPutU32(payload, 7);
    RpcPutU8(payload, 0);
    RpcPutText(payload, "LoadTable");
    RpcPutU16(payload, 1);
    RpcPutU8(payload, 0);
    RpcPutU16(payload, varArray | varVariant);
    RpcPutU8(payload, 1);
    RpcPutU32(payload, 0);
    RpcPutU32(payload, count);
    for (uint32_t i = 0; i < count; ++i) RpcPutU16(payload, varEmpty);
    raw.Socket.WriteFrame(TRpcFrameType::Call, payload, 20000);
    auto answer = raw.Socket.ReadFrame(1u << 20, 20000, 20000);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->Type, TRpcFrameType::Error);
    std::string message;
    EXPECT_EQ(RpcDecodeError(answer->Payload, message), 7u);
    EXPECT_EQ(message, "malformed frame: the values would take more than 64 MiB of memory");
    // The frame itself (16 MiB) is the most the call held: far below the 600 MB it would decode to
    // (with AddressSanitizer, freed memory is held back for a while, so it may count more).
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(daemon.PeakMemoryKiB(), 450 * 1024);
#else
    EXPECT_LT(daemon.PeakMemoryKiB(), 150 * 1024);
#endif
    // The connection goes on.
    TRpcCall call;
    call.CallId = 8;
    call.Member = "SQLType";
    raw.Socket.WriteFrame(TRpcFrameType::Call, RpcEncodeCall(call), 5000);
    EXPECT_EQ(raw.Read()->Type, TRpcFrameType::Result);
}

namespace {

// A connection from another loopback address that never says hello.
TRpcSocket SilentFrom(const char* address, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &local.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) throw std::runtime_error("bind failed");
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) throw std::runtime_error("connect failed");
    return TRpcSocket(fd);
}

}  // namespace

// Sockets that never finish the hand-shake neither take the slots of clients that talk nor stay
// for long, and one address cannot hold many of them.
TEST_F(DaemonTest, SilentConnectionsDoNotTakeTheSlots) {
    rcstest::TTempInstall small("[ReportCounterS]\nMaxConnections=2\nHandshakeTimeout=3\nMaxHandshakesPerAddress=4\n");
    rcstest::TDaemonProcess daemon(small.Dir());
    std::vector<TRpcSocket> silent;
    for (int i = 0; i < 4; ++i) silent.push_back(SilentFrom("127.0.0.2", daemon.Port()));
    // The fifth from the same address is refused at once; the fourth is still waiting.
    TRpcSocket fifth = SilentFrom("127.0.0.2", daemon.Port());
    auto refused = fifth.ReadFrame(4096, 5000, 5000);
    ASSERT_TRUE(refused);
    ASSERT_EQ(refused->Type, TRpcFrameType::Fatal);
    std::string_view in = refused->Payload;
    EXPECT_EQ(RpcGetText(in, 4096),
              "the server is busy: 4 connections from 127.0.0.2 have not finished their hand-shake; try again later");
    // Two clients that talk are served although four silent ones are open.
    auto a = RpcConnectObject("127.0.0.1", daemon.Port(), kServer);
    auto b = RpcConnectObject("127.0.0.1", daemon.Port(), kServer);
    EXPECT_EQ(a->Call("SQLType").AsInteger(), rcs::kSqlTypeSqlite);
    EXPECT_EQ(b->Call("SQLType").AsInteger(), rcs::kSqlTypeSqlite);
    // The silent ones are told and closed after the hand-shake time (3 s: long enough that a loaded
    // machine connects all five before the first runs out).
    auto last = silent[0].ReadFrame(4096, 15000, 15000);
    ASSERT_TRUE(last);
    std::string_view text = last->Payload;
    EXPECT_EQ(RpcGetText(text, 4096), "no hello within 3 s");
    // The connection's own thread writes the log line, perhaps just after the frame went out.
    const std::string logged = "refused: no hello within the hand-shake time";
    for (int i = 0; i < 250 && daemon.ErrLog().find(logged) == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(daemon.ErrLog().find(logged), std::string::npos) << daemon.ErrLog();
}

// Every refused client leaves a line in the log: the operator sees who tried and why.
TEST_F(DaemonTest, RefusedClientsAreLogged) {
    rcstest::TTempInstall secured("[ReportCounterS]\nSharedSecret=correct horse\n");
    rcstest::TDaemonProcess daemon(secured.Dir());
    for (const std::string& secret : {std::string(), std::string("wrong horse")}) {
        TRpcClientOptions options;
        options.Secret = secret;
        EXPECT_THROW(RpcConnectObject("127.0.0.1", daemon.Port(), kServer, options), EOleError);
    }
    // Each refusal is logged by the connection's own thread, in no particular order: wait for both.
    auto bothLogged = [&daemon] {
        const std::string log = daemon.ErrLog();
        return log.find("without proving") != std::string::npos &&
               log.find("wrong shared secret") != std::string::npos;
    };
    for (int i = 0; i < 250 && !bothLogged(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string log = daemon.ErrLog();
    EXPECT_NE(log.find("refused: wrong shared secret"), std::string::npos) << log;
    EXPECT_NE(log.find("refused: the client left without proving the shared secret"), std::string::npos) << log;
}

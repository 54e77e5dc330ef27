// The daemon killed at random moments while clients write, and clients that leave in the middle
// of a call: every acknowledged write is there afterwards, nothing twice, the store intact.
// RCS_KILL_CYCLES overrides the number of kill cycles (tests/server/reliability/kill-cycles.sh
// runs 100 for the figures in docs/server.md).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "platform/net/RpcClient.h"
#include "server/ServerTestSupport.h"
#include "server/dmReportCounter.h"

using namespace plat;

namespace {

const std::string kServer = rcs::kServerClassName;

// Runs `sql` on the store file directly and answers the first column of every row.
std::vector<std::string> Query(const std::string& file, const std::string& sql) {
    // A fresh connection per call, closed before returning, so the file is read as the daemon left
    // it.
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + file);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(stmt, 0);
        // A NULL column comes back as "" rather than being skipped, so duplicate and row counts
        // still cover it.
        rows.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

}  // namespace

TEST(Reliability, AcknowledgedWritesSurviveRandomKills) {
    int cycles = 20;
    // Default 20 cycles; RCS_KILL_CYCLES=100 gives 100, while a value atoi reads as 0 or less,
    // such as "abc" or "-5", gives 1.
    if (const char* c = std::getenv("RCS_KILL_CYCLES")) cycles = std::max(1, std::atoi(c));
    constexpr int kClients = 16;
    rcstest::TTempInstall install;
    rcstest::TDaemonProcess daemon(install.Dir());
    // A fixed seed, so each run uses the same sequence of waits before the kills.
    std::mt19937 random(20240305);
    // Acknowledged jobs: user "K<cycle>-<client>" and company "<n>" make each one unique.
    std::set<std::string> acknowledged;
    size_t attempted = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        // Cycle 0 uses the daemon its constructor started; each later cycle restarts it after the
        // previous SIGKILL, on the same installation and store.
        if (cycle > 0) daemon.Start();
        // One list per client, so threads append without a lock; the lists are merged only after
        // every thread has joined.
        std::vector<std::vector<std::string>> acked(kClients);
        std::atomic<size_t> tried{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&, c] {
                const std::string user = "K" + std::to_string(cycle) + "-" + std::to_string(c);
                try {
                    // The endless loop ends only through an exception, once the daemon is killed.
                    auto s = RpcConnectObject("127.0.0.1", daemon.Port(), kServer);
                    for (int n = 0;; ++n) {
                        Variant request = rcstest::MakeJobRequest(user);
                        // Field 4 of the job gets the counter n; with the per-cycle, per-client
                        // user this makes each key "K<cycle>-<client>/<n>" unique, the form the
                        // query below builds from USERID and COMPANYID.
                        request[0][4] = Variant(std::to_string(n));
                        // Counted before the call, so attempted includes calls cut off by the
                        // kill.
                        ++tried;
                        // A job counts as acknowledged only when the answer is an 8-character
                        // string; any other answer, or an exception, leaves it out.
                        if (s->Call("Request", {request}).AsString().size() == 8)
                            acked[c].push_back(user + "/" + std::to_string(n));
                    }
                } catch (const std::exception&) {
                    // the daemon was killed: this client is done for the cycle
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(80, 400)(random)));
        // SIGKILL gives the daemon no chance to finish anything, so only writes already on disk
        // can be found afterwards.
        daemon.Stop(SIGKILL);
        for (auto& t : clients) t.join();
        attempted += tried.load();
        for (const auto& list : acked) acknowledged.insert(list.begin(), list.end());
    }
    const std::string file = install.Path("Data/ReportCounterS.db");
    const auto stored = Query(file, "SELECT USERID || '/' || COMPANYID FROM RC_JOB");
    std::map<std::string, int> count;
    for (const std::string& key : stored) ++count[key];
    size_t missing = 0, twice = 0;
    // missing counts acknowledged keys absent from the store; jobs stored without an
    // acknowledgement are allowed.
    for (const std::string& key : acknowledged) missing += count.count(key) ? 0 : 1;
    // twice counts every stored key, acknowledged or not, that occurs more than once.
    for (const auto& [key, n] : count) twice += n > 1 ? 1 : 0;
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(twice, 0u);
    EXPECT_EQ(Query(file, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    // More acknowledgements than cycles shows the clients got work done between kills rather than
    // failing at once.
    EXPECT_GT(acknowledged.size(), static_cast<size_t>(cycles));  // the clients did get work done
    std::printf("kill cycles %d: %zu calls, %zu acknowledged, %zu stored, %zu acknowledged missing, %zu twice\n",
                cycles, attempted, acknowledged.size(), stored.size(), missing, twice);
}

// A client that leaves in the middle of a call: its write is whole or absent, others go on.
TEST(Reliability, AClientLeavingMidCallLeavesItsWriteWholeOrAbsent) {
    rcstest::TTempInstall install;
    rcstest::TDaemonProcess daemon(install.Dir());
    // stop ends the other client's loop; othersOk counts its inserts answered with empty text,
    // which this test treats as success.
    std::atomic<bool> stop{false};
    std::atomic<int> othersOk{0};
    // Written only by the thread and read only after join, so it needs no lock.
    std::string othersError;
    std::thread other([&] {
        try {
            auto s = RpcConnectObject("127.0.0.1", daemon.Port(), kServer);
            for (int n = 0; !stop.load(); ++n) {
                // A new scheme name each round, so no insert collides with an earlier one.
                Variant r = VarArrayOf({Variant("other-" + std::to_string(n)), Variant("U002"), Variant("20240305"),
                                        Variant("XQTR37"), Variant("ed08.text;"), Variant("v"), Variant(false)});
                if (s->Call("InsertConTable", {Ref(r)}).AsString().empty()) ++othersOk;
            }
        } catch (const std::exception& e) {
            othersError = e.what();
        }
    });
    // 100000 bytes make the frame large, so a cut in the middle leaves the daemon waiting for the
    // rest.
    const std::string value(100000, 'x');  // a large value: a half-sent frame is likely
    // Builds a whole framed InsertConTable call by hand, with the large value as field 5, so it
    // can be sent only in part.
    auto callFrame = [&](const std::string& name) {
        TRpcCall call;
        call.CallId = 1;
        call.Member = "InsertConTable";
        call.Args.push_back(VarArrayOf({Variant(name), Variant("U001"), Variant("20240305"), Variant("XQTR37"),
                                        Variant("ed08.text;"), Variant(value), Variant(false)}));
        call.ByRef.push_back(true);
        return RpcEncodeFrame(TRpcFrameType::Call, RpcEncodeCall(call));
    };
    enum class TSent { Half, AllButTheLastByte, Whole };
    struct Case {
        std::string name;
        TSent sent;  // of the call frame; then the client leaves without reading
        // Only the whole frame may lead to a stored scheme; a partial one must leave nothing.
        bool mayBeThere;
    };
    const std::vector<Case> cases = {{"half-frame", TSent::Half, false},
                                     {"all-but-one-byte", TSent::AllButTheLastByte, false},
                                     {"whole-frame-no-read", TSent::Whole, true}};
    for (const Case& c : cases) {
        // A raw socket instead of the client library, so the handshake and the cut-off frame are
        // written by hand.
        TRpcSocket socket = TRpcSocket::Connect("127.0.0.1", daemon.Port(), 5000);
        std::string hello;
        // Hello payload: magic number, protocol version and the server class name; the daemon must
        // answer Ready before the call is sent.
        RpcPutU32(hello, kRpcMagic);
        RpcPutU16(hello, kRpcVersion);
        RpcPutText(hello, kServer);
        socket.WriteFrame(TRpcFrameType::Hello, hello, 5000);
        ASSERT_EQ(socket.ReadFrame(4096, 5000, 5000)->Type, TRpcFrameType::Ready);
        const std::string frame = callFrame(c.name);
        // Half the frame, all but its last byte, or all of it: a 1000-byte frame would send 500,
        // 999 or 1000 bytes.
        const size_t bytes = c.sent == TSent::Half ? frame.size() / 2
                             : c.sent == TSent::AllButTheLastByte ? frame.size() - 1
                                                                 : frame.size();
        socket.WriteAll(std::string_view(frame).substr(0, bytes), 5000);
        // Closed without reading any answer.
        socket.Close();
    }
    // Gives the daemon time to finish or drop the cut-off calls while the other client goes on
    // inserting.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop.store(true);
    other.join();
    // The other client must have met no exception and finished at least one insert.
    EXPECT_EQ(othersError, "");
    EXPECT_GT(othersOk.load(), 0);
    auto s = RpcConnectObject("127.0.0.1", daemon.Port(), kServer);
    Variant key = VarArrayOf({Variant("U001"), Variant("XQTR37")});
    // Loads the table for the user and code in key, then reads the rows the provider pvdConSave
    // serves.
    s->Call("LoadTable", {Ref(key)});
    const Variant data = s->Call("ProviderRead", {Variant("pvdConSave")});
    std::map<std::string, std::string> stored;
    // data[1] holds the rows; each row's field 0 is taken as the scheme name and field 4 as the
    // value compared below.
    for (const Variant& r : data[1].Elements()) stored[r[0].AsString()] = r[4].AsString();
    for (const Case& c : cases) {
        // A case not found is acceptable here; only a stored one must be allowed and whole.
        if (!stored.count(c.name)) continue;
        EXPECT_TRUE(c.mayBeThere) << c.name << " was stored from an incomplete frame";
        EXPECT_EQ(stored[c.name], value) << c.name << " is not whole";
    }
    // A whole frame is served even when its sender never reads the answer.
    EXPECT_EQ(stored.count("whole-frame-no-read"), 1u);
}

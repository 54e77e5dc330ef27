// reportcounter-cli (--connect HOST:PORT | --install DIR) [--secret-file FILE] [--verbose]
//                   COMMAND [then COMMAND ...]
//   call METHOD [ARG ...]   each ARG the canonical JSON form of a Variant, passed by reference;
//                           prints {"result": ..., "args": [...]} on one line
//   provider NAME           prints one JSON object per record (needs a LoadTable call before it)
//   bench [OPTIONS]         the load tool (see TBenchOptions)
// Commands separated by a lone "then" run in order on one connection (one server object). The
// first failing command prints its error on stderr and ends the run with exit status 1; a wrong
// command line exits with 2.
// The secret comes from --secret-file or the environment variable REPORTCOUNTER_SECRET, never
// from the command line, where other users could read it.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"
#include "platform/net/RpcClient.h"
#include "server/dmReportCounter.h"
#include "platform/system/ProgramOptions.h"

using namespace plat;

namespace {

constexpr const char* kVersion = "reportcounter-cli 1.1 (protocol 1)";

// Printed by --help. Its option and command summary follows the checks in main, ParseBench and
// RunBench below, so a change to either side should be made on both.
const char* const kUsage =
    "usage: reportcounter-cli (--connect HOST:PORT | --install DIR) [--secret-file FILE] [--verbose]\n"
    "                         COMMAND [then COMMAND ...]\n"
    "       reportcounter-cli --help | --version\n"
    "Commands (a lone \"then\" separates commands that run in order on one connection):\n"
    "  call METHOD [ARG ...]   ARG: canonical JSON of a Variant, e.g. '[\"U001\", \"XQTR37\"]'\n"
    "  provider NAME           one JSON object per record (pvdConSave, pvdJobs); needs a\n"
    "                          LoadTable call before it\n"
    "  bench [--clients N] [--seconds S] [--mix insert=W,request=W,load=W]\n"
    "                          the load tool (with --connect): N clients (default 16) call the\n"
    "                          server for S seconds (default 10) in the weighted mix (default\n"
    "                          insert=60,request=30,load=10), print throughput and latency\n"
    "                          percentiles, then check that every acknowledged write is readable.\n"
    "                          It writes schemes and jobs under user ids BENCH-<pid>-<client>.\n"
    "The shared secret comes from --secret-file FILE or the environment variable\n"
    "REPORTCOUNTER_SECRET. --install DIR uses the server object of that installation in process,\n"
    "with administration allowed. --verbose prints the server's log lines (with --install) or\n"
    "each call and its time (with --connect) on standard error.\n"
    "Exit status: 0 done, 1 an operation failed (an error answer counts), 2 a wrong command line.\n"
    "example: reportcounter-cli --connect localhost:2211 call LoadTable '[\"U001\",\"XQTR37\"]' "
    "then provider pvdConSave\n";

// Reports a wrong command line on stderr and returns exit status 2, so every caller can write
// return Usage(...). It is used both for checks before any connection and for a malformed
// --connect endpoint.
int Usage(const std::string& message) {
    std::cerr << "reportcounter-cli: " << message << "\n"
              << "Try \"reportcounter-cli --help\" for the usage.\n";
    return 2;
}

// Methods that answer "" on success and an error text otherwise.
bool AnswersErrorText(const std::string& method) {
    // SameText lets a method name match whatever case the user typed, e.g. "insertcontable". For
    // these methods a non-empty text answer means the operation failed, even though the call
    // itself returned normally.
    for (const char* m : {"InsertConTable", "DeleteConTable", "ChangeConName", "SetPower"})
        if (SameText(method, m)) return true;
    return false;
}

// For these methods a job number is the success answer. A failure is the text ERROR, and its
// reason has to be fetched with a separate ErrorDescript call.
bool AnswersJobNumber(const std::string& method) { return SameText(method, "Request") || SameText(method, "Request1"); }

// Raised for an error answer: the call worked, the operation did not.
PLAT_DECLARE_EXCEPTION(EOperationFailed, Exception)

void RunCall(TAutoObject& server, const std::vector<std::string>& words, bool verbose) {
    // words[0] is the method name (main strips the leading "call"), and each following word is one
    // argument in JSON. A parse failure names the argument by its 1-based position, e.g. "argument
    // 2 of LoadTable".
    std::vector<Variant> values;
    for (size_t i = 1; i < words.size(); ++i) {
        try {
            values.push_back(VariantFromJson(words[i]));
        } catch (const std::exception& e) {
            throw EConvertError("argument " + std::to_string(i) + " of " + words[0] +
                                " is not the JSON form of a value: " + e.what());
        }
    }
    // References are taken only after values is complete, because a later push_back could
    // reallocate the vector and leave earlier references dangling. Because the arguments go by
    // reference, the printed "args" show their values after the call, including any the server
    // changed.
    std::vector<TVarArg> args;
    for (Variant& v : values) args.push_back(TVarArg::ByRef(v));
    const auto start = std::chrono::steady_clock::now();
    const Variant result = server.Call(words[0], args);
    if (verbose)
        std::cerr << "reportcounter-cli: " << words[0] << " answered in "
                  << std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                         .count()
                  << " µs\n";
    // The result line is printed before the error checks below, so even a failed operation leaves
    // its full answer on stdout before the error reaches stderr.
    std::string line = "{\"result\": " + VariantToJson(result) + ", \"args\": [";
    for (size_t i = 0; i < values.size(); ++i) line += (i ? ", " : "") + VariantToJson(values[i]);
    line += "]}";
    std::cout << line << "\n";
    const std::string method = words[0];
    if (AnswersErrorText(method) && result.IsText() && !result.AsString().empty())
        throw EOperationFailed(method + " failed: " + result.AsString());
    // Trim and SameText accept " error " as well as "ERROR". The reason comes from a second call
    // on the same object, so it describes this instance's last error.
    if (AnswersJobNumber(method) && result.IsText() && SameText(Trim(result.AsString()), "ERROR"))
        throw EOperationFailed(method + " failed: " + VarToStr(server.Call("ErrorDescript", {})));
}

void RunProvider(TAutoObject& server, const std::string& name) {
    // ProviderRead answers a two-element array: element 0 holds the field names and element 1
    // holds the records. Each record becomes one JSON object keyed by those names.
    const Variant data = server.Call("ProviderRead", {Variant(name)});
    const Variant& fields = data[0];
    const Variant& records = data[1];
    for (const Variant& record : records.Elements()) {
        std::string line = "{";
        for (int f = 0; f < fields.ElementCount(1); ++f) {
            if (f) line += ", ";
            // Field f is paired with the record element at the record's own low bound plus f. For
            // a record with bounds 1..3, field 0 goes with element 1, so the pairing holds
            // whatever base the record array has.
            line += VariantToJson(fields[f]) + ": " + VariantToJson(record[record.LowBound(1) + f]);
        }
        std::cout << line << "}\n";
    }
}

// ---- The load tool ----

struct TBenchOptions {
    // Defaults match the usage text. ParseBench keeps clients to 1..1000 and seconds to 1..86400,
    // and weights are relative shares, not percentages.
    int Clients = 16;
    int Seconds = 10;
    int Insert = 60, Request = 30, Load = 10;  // weights of the mix
};

// Builds one Request argument with three parts: a 1-based twelve-element header carrying the
// client's user id in slot 5 and the current time in slots 7 and 11, one option pair, and one
// value triple. Each client builds it once and sends the same value for every request.
Variant BenchJobRequest(const std::string& user) {
    Variant env = VarArrayCreate({1, 12});
    env[1] = Variant("XQTR37");
    env[2] = Variant(12);
    env[3] = Variant(1);
    env[4] = Variant("C01");
    env[5] = Variant(user);
    env[6] = Variant("DEMO");
    env[7] = Variant::Date(Now());
    env[8] = Variant("XQTR37S.Class1");
    env[9] = Variant("R");
    env[10] = Variant(0);
    env[11] = Variant::Date(Now());
    env[12] = Variant("");
    Variant options = VarArrayCreate({1, 1});
    options[1] = VarArrayOf({Variant::Wide("日期"), Variant("spDate")});
    Variant values = VarArrayCreate({1, 1});
    values[1] = VarArrayOf({Variant("\x04"), Variant("20240101"), Variant("20241231")});
    return VarArrayOf({env, options, values});
}

// Each client thread fills only its own TClientResult, so no lock is needed. The scheme and job
// lists hold only writes the server acknowledged, and the final check looks for exactly these.
struct TClientResult {
    std::map<std::string, std::vector<double>> Latencies;  // µs per operation kind
    std::vector<std::string> Schemes;                      // acknowledged scheme names
    std::vector<std::string> Jobs;                         // acknowledged job numbers
    int Errors = 0;
    std::string FirstError;
};

// Nearest-rank percentile on the sorted samples, with the index clamped to the last element. With
// 10 samples, p=50 gives ceil(5)-1=4, the fifth smallest; p=99 gives ceil(9.9)-1=9; p=100 gives
// the maximum; p=0 gives index 0, the minimum. The vector is sorted in place.
double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(std::ceil(p / 100.0 * v.size())) - (p > 0 ? 1 : 0));
    return v[i];
}

int RunBench(const std::string& host, uint16_t port, const TRpcClientOptions& options, const TBenchOptions& bench) {
    // The process id in the prefix keeps user ids apart between bench runs, and the client number
    // keeps them apart within one run. Each client therefore reads back only its own schemes and
    // jobs.
    const std::string prefix = "BENCH-" + std::to_string(::getpid()) + "-";
    // The vector is sized before any thread starts and never resized. The references the threads
    // take to their own slots stay valid until join.
    std::vector<TClientResult> results(static_cast<size_t>(bench.Clients));
    std::atomic<bool> stop{false};
    std::atomic<int> connected{0};
    std::vector<std::thread> threads;
    const int total = bench.Insert + bench.Request + bench.Load;
    for (int c = 0; c < bench.Clients; ++c) {
        threads.emplace_back([&, c] {
            TClientResult& r = results[static_cast<size_t>(c)];
            const std::string user = prefix + std::to_string(c);
            // Everything a client does sits in one try, so its first failure ends that client's
            // loop while the others go on. The failure is counted and its message kept for the
            // report.
            try {
                TAutoObjectPtr server = RpcConnectObject(host, port, rcs::kServerClassName, options);
                ++connected;
                const Variant request = BenchJobRequest(user);
                // The seed is a per-client multiple of the constant, so each client draws a
                // different sequence. The three shift-xor steps below advance a 64-bit xorshift
                // state.
                uint64_t seed = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(c + 1);
                for (int n = 0; !stop.load(); ++n) {
                    seed ^= seed << 13;
                    seed ^= seed >> 7;
                    seed ^= seed << 17;
                    // pick falls in 0..total-1 and the weights split that range in order. With
                    // 60/30/10, picks 0..59 insert, 60..89 request and 90..99 load.
                    const int pick = static_cast<int>(seed % static_cast<uint64_t>(total));
                    const auto start = std::chrono::steady_clock::now();
                    std::string kind;
                    if (pick < bench.Insert) {
                        kind = "insert";
                        // n counts this client's iterations, so every insert gets a new scheme
                        // name. Together with the per-client user, that means acknowledged names
                        // never repeat.
                        const std::string name = "scheme-" + std::to_string(n);
                        Variant record = VarArrayOf({Variant(name), Variant(user), Variant("20240305"),
                                                     Variant("XQTR37"), Variant("spDate.style;"),
                                                     Variant("spDate\x03" "20240101\x03" "20240131"), Variant(false)});
                        const Variant answer = server->Call("InsertConTable", {Ref(record)});
                        if (!answer.AsString().empty()) throw EOperationFailed("InsertConTable: " + answer.AsString());
                        r.Schemes.push_back(name);
                    } else if (pick < bench.Insert + bench.Request) {
                        kind = "request";
                        const Variant answer = server->Call("Request", {request});
                        if (SameText(answer.AsString(), "ERROR"))
                            throw EOperationFailed("Request: " + VarToStr(server->Call("ErrorDescript", {})));
                        r.Jobs.push_back(answer.AsString());
                    } else {
                        // The load pair's answers are not checked. Only an exception from either
                        // call stops the client, and the time recorded covers both calls together.
                        kind = "load";
                        Variant key = VarArrayOf({Variant(user), Variant("XQTR37")});
                        server->Call("LoadTable", {Ref(key)});
                        server->Call("ProviderRead", {Variant("pvdConSave")});
                    }
                    // Latency is recorded only for an operation that finished without throwing, so
                    // a failing call adds no sample.
                    r.Latencies[kind].push_back(
                        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
                }
            } catch (const std::exception& e) {
                ++r.Errors;
                r.FirstError = e.what();
            }
        });
    }
    // The clock starts after the threads are launched, and stop is checked only between
    // operations. Calls in flight finish first, so elapsed can exceed the requested seconds and is
    // measured rather than assumed for the rates.
    const auto begin = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(bench.Seconds));
    stop.store(true);
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    std::map<std::string, std::vector<double>> all;
    int errors = 0;
    size_t writes = 0;
    for (auto& r : results) {
        // Samples from all clients are merged per operation kind. Acknowledged writes are counted
        // as schemes plus job numbers for the check below.
        for (auto& [kind, v] : r.Latencies) all[kind].insert(all[kind].end(), v.begin(), v.end());
        errors += r.Errors;
        writes += r.Schemes.size() + r.Jobs.size();
        if (r.Errors) std::cerr << "reportcounter-cli: bench: a client stopped: " << r.FirstError << "\n";
    }
    std::printf("clients %d, %.1f s, mix insert=%d request=%d load=%d\n", bench.Clients, elapsed, bench.Insert,
                bench.Request, bench.Load);
    std::printf("%-8s %9s %9s %9s %9s %9s %9s\n", "call", "count", "per s", "p50 µs", "p90 µs", "p99 µs", "max µs");
    size_t calls = 0;
    for (auto& [kind, v] : all) {
        calls += v.size();
        const size_t count = v.size();
        std::printf("%-8s %9zu %9.0f %9.0f %9.0f %9.0f %9.0f\n", kind.c_str(), count, count / elapsed,
                    Percentile(v, 50), Percentile(v, 90), Percentile(v, 99), Percentile(v, 100));
    }
    std::printf("%-8s %9zu %9.0f\n", "all", calls, calls / elapsed);

    // Every acknowledged write must be readable now.
    size_t found = 0;
    // The check uses a fresh connection after all clients have stopped. For each client it calls
    // LoadTable with that client's user and program, then takes element 0 of every pvdConSave and
    // pvdJobs record as the scheme name or job number.
    try {
        TAutoObjectPtr server = RpcConnectObject(host, port, rcs::kServerClassName, options);
        for (int c = 0; c < bench.Clients; ++c) {
            const TClientResult& r = results[static_cast<size_t>(c)];
            Variant key = VarArrayOf({Variant(prefix + std::to_string(c)), Variant("XQTR37")});
            server->Call("LoadTable", {Ref(key)});
            std::set<std::string> schemes, jobs;
            const Variant s = server->Call("ProviderRead", {Variant("pvdConSave")});
            for (const Variant& rec : s[1].Elements()) schemes.insert(rec[0].AsString());
            const Variant j = server->Call("ProviderRead", {Variant("pvdJobs")});
            for (const Variant& rec : j[1].Elements()) jobs.insert(rec[0].AsString());
            // Set lookups count each acknowledged write once if it is present. found equals writes
            // only when nothing acknowledged is missing.
            for (const std::string& name : r.Schemes) found += schemes.count(name);
            for (const std::string& job : r.Jobs) found += jobs.count(job);
        }
    } catch (const std::exception& e) {
        std::cerr << "reportcounter-cli: bench: checking the writes failed: " << e.what() << "\n";
        return 1;
    }
    std::printf("verified: %zu of %zu acknowledged writes are readable\n", found, writes);
    if (found != writes) {
        std::cerr << "reportcounter-cli: bench: " << (writes - found) << " acknowledged writes are missing\n";
        return 1;
    }
    // Exit 1 also when some client stopped on an error, even if everything it had acknowledged was
    // read back.
    return errors ? 1 : 0;
}

bool ParseBench(const std::vector<std::string>& words, TBenchOptions& b, std::string& error) {
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Every bench option takes a value. A last word with nothing after it is reported as
        // needing a value if it starts with "--", and otherwise as not being an option.
        if (i + 1 >= words.size()) {
            error = "bench: " + w + (w.rfind("--", 0) == 0 ? " needs a value" : " is not a bench option");
            return false;
        }
        const std::string value = words[++i];
        int n = 0;
        if (w == "--clients" || w == "--seconds") {
            if (!TryStrToInt(value, n) || n < 1 || n > (w == "--clients" ? 1000 : 86400)) {
                error = "bench: " + w + " needs a whole number (clients 1..1000, seconds 1..86400), got \"" + value + "\"";
                return false;
            }
            (w == "--clients" ? b.Clients : b.Seconds) = n;
        } else if (w == "--mix") {
            // --mix clears all three weights first, so kinds it leaves out get weight 0. For
            // example, "--mix insert=1" runs inserts only. A kind named twice keeps its last
            // weight.
            b.Insert = b.Request = b.Load = 0;
            std::vector<std::string> parts(1);
            for (char ch : value) {
                if (ch == ',') parts.emplace_back();
                else parts.back() += ch;
            }
            for (const std::string& part : parts) {
                const size_t eq = part.find('=');
                const std::string kind = Trim(part.substr(0, eq));
                // An empty part, such as the one after a trailing comma, has no '=' and is
                // rejected here.
                if (eq == std::string::npos || !TryStrToInt(Trim(part.substr(eq + 1)), n) || n < 0 ||
                    (kind != "insert" && kind != "request" && kind != "load")) {
                    error = "bench: --mix takes insert=W,request=W,load=W with whole weights, got \"" + value + "\"";
                    return false;
                }
                (kind == "insert" ? b.Insert : kind == "request" ? b.Request : b.Load) = n;
            }
            // An all-zero mix is refused because RunBench takes each pick modulo the weight total.
            if (b.Insert + b.Request + b.Load == 0) {
                error = "bench: --mix gives every call the weight 0";
                return false;
            }
        } else {
            error = "bench: unknown option " + w;
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string connect, install, secretFile;
    bool verbose = false;
    // Options are read up to the first word that does not start with "-", which begins the
    // commands. --help or --version among the options answers at once with status 0.
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (AnswerHelpOrVersion(a, kUsage, kVersion)) return 0;
        auto value = [&](std::string& target) {
            if (i + 1 >= argc) return false;
            target = argv[++i];
            return true;
        };
        if (a == "--connect" || a == "--install" || a == "--secret-file") {
            if (!value(a == "--connect" ? connect : a == "--install" ? install : secretFile))
                return Usage(a + " needs a value");
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a.rfind("-", 0) == 0) {
            return Usage("unknown option " + a);
        } else {
            break;
        }
    }
    // Exactly one of the two must be given, since both or neither leaves the target server
    // undefined.
    if (connect.empty() == install.empty()) return Usage("give either --connect HOST:PORT or --install DIR");
    if (i >= argc) return Usage("no command given; use call METHOD [ARG ...], provider NAME or bench");

    // Commands: words up to each lone "then".
    std::vector<std::vector<std::string>> commands(1);
    for (; i < argc; ++i) {
        // Each lone "then" starts a new command. A leading, trailing or doubled "then" leaves an
        // empty command, which the checks below reject.
        if (std::string(argv[i]) == "then") commands.emplace_back();
        else commands.back().push_back(argv[i]);
    }
    // Every command is checked before any connection is made, so a wrong line exits 2 without
    // touching the server. loaded only records that an earlier "call LoadTable" appears on the
    // line, not that it will succeed. A "call" with no method falls through to the not-a-command
    // error.
    bool loaded = false;
    TBenchOptions bench;
    for (const auto& c : commands) {
        if (c.empty()) return Usage("an empty command (nothing before or after \"then\")");
        if (c[0] == "call" && c.size() >= 2) {
            if (SameText(c[1], "LoadTable")) loaded = true;
            continue;
        }
        if (c[0] == "provider" && c.size() == 2) {
            if (!loaded)
                return Usage("provider " + c[1] + " serves nothing before a LoadTable call on the same connection; "
                             "write: call LoadTable '[\"USER\",\"PROGRAM\"]' then provider " + c[1]);
            continue;
        }
        if (c[0] == "bench") {
            if (commands.size() != 1) return Usage("bench runs alone, not with \"then\"");
            if (connect.empty()) return Usage("bench drives a running daemon: give --connect HOST:PORT");
            std::string error;
            if (!ParseBench(c, bench, error)) return Usage(error);
            continue;
        }
        return Usage("\"" + c[0] + "\" is not a command; use call METHOD [ARG ...], provider NAME or bench");
    }

    try {
        TAutoObjectPtr server;
        if (!connect.empty()) {
            std::string host;
            uint16_t port = 0;
            try {
                RpcParseEndpoint(connect, host, port);
            } catch (const EConvertError& e) {
                return Usage(std::string("--connect: ") + e.what());
            }
            TRpcClientOptions options;
            // A secret file takes precedence over REPORTCOUNTER_SECRET. Without either,
            // options.Secret is left as it is.
            if (!secretFile.empty()) options.Secret = RpcReadSecretFile(secretFile);
            else if (const char* s = std::getenv("REPORTCOUNTER_SECRET")) options.Secret = s;
            // bench returns here because it opens its own connection per client plus one for the
            // check, not the single connection below.
            if (commands[0][0] == "bench") return RunBench(host, port, options, bench);
            try {
                auto connection = TRpcConnection::Open(host, port, rcs::kServerClassName, options);
                if (verbose)
                    std::cerr << "reportcounter-cli: connected to " << connection->Endpoint()
                              << (connection->Authenticated() ? " (authenticated)" : "") << "\n";
                server = std::make_shared<TRemoteAutoObject>(connection);
            } catch (const EOleError& e) {
                std::string message = e.what();
                // The hint is added only to the error that asks for a secret. The error is
                // rethrown so the outer handler prints it and exits 1.
                if (message.find("requires a shared secret") != std::string::npos)
                    message += "; give it with --secret-file FILE or the environment variable REPORTCOUNTER_SECRET";
                throw EOleError(message);
            }
        } else {
            // Server log lines are always taken, but they are printed only with --verbose. The
            // object is built with administration allowed.
            auto log = [verbose](const std::string& line) {
                if (verbose) std::cerr << "reportcounter-cli: server: " << line << "\n";
            };
            server = std::make_shared<rcs::TdmReportCounter>(
                rcs::MakeServerContext(rcs::TServerSettings::FromInstallation(install, true), log), true);
        }
        // All commands run in order on this one server object, which is why a provider command
        // sees the preceding LoadTable. The flush after each keeps stdout complete before any
        // later error goes to stderr.
        for (const auto& c : commands) {
            if (c[0] == "call")
                RunCall(*server, std::vector<std::string>(c.begin() + 1, c.end()), verbose);
            else
                RunProvider(*server, c[1]);
            std::cout.flush();
        }
        return 0;
    } catch (const std::exception& e) {
        // Flushing stdout first makes the output of earlier commands appear before the error
        // message.
        std::cout.flush();
        std::cerr << "reportcounter-cli: " << e.what() << "\n";
        return 1;
    }
}

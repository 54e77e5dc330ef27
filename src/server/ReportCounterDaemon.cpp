/*
 * Runs the TCP daemon's accept loop and one thread per connection. Run accepts with a short
 * timeout so the stop flag is checked often, admits a socket only while the per-address and total
 * hand-shake counts allow, and starts a thread that calls Serve; Reap later joins threads whose
 * Done flag is set. Serve runs Handshake, which checks the hello, proves the shared secret both
 * ways when one is set and takes a MaxConnections slot, then reads call frames, decodes them under
 * the shared memory budget and answers each with a result or error frame. The hand-shake counters
 * under fLock and the atomic fOpen and fReady are the state the accept thread and the connection
 * threads share.
 */
#include "server/ReportCounterDaemon.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include "platform/core/SysUtils.h"

using namespace plat;

namespace rcs {

namespace {

// Both hand-shake reads are capped at this size, so a peer cannot make the daemon buffer a large
// frame before it has proved anything; the auth frame itself is exactly 64 bytes.
constexpr uint32_t kHandshakeFrame = 4096;  // hello and auth frames are tiny

// Sends a last word before closing; a peer that does not read it changes nothing.
void SendFatal(TRpcSocket& socket, const std::string& message) {
    // Any failure while encoding or writing is swallowed, so this can be called on a socket that
    // is already broken; the write waits at most 1000 ms.
    try {
        std::string payload;
        RpcPutText(payload, message);
        socket.WriteFrame(TRpcFrameType::Fatal, payload, 1000);
    } catch (...) {
    }
}

}  // namespace

// Converts the settings' seconds to milliseconds and megabytes to bytes.
TDaemonOptions TDaemonOptions::FromSettings(const TServerSettings& s) {
    TDaemonOptions o;
    o.Host = s.ListenHost;
    o.Port = s.Port;
    o.IdleTimeoutMs = s.IdleTimeoutSec * 1000;
    o.ReadTimeoutMs = s.ReadTimeoutSec * 1000;
    o.MaxFrame = s.MaxFrame;
    o.MaxConnections = s.MaxConnections;
    o.HandshakeTimeoutMs = s.HandshakeTimeoutSec * 1000;
    o.MaxHandshakesPerAddress = s.MaxHandshakesPerAddress;
    // The cast comes before the shift so the product is computed in 64 bits: 4096 MB shifted by 20
    // gives 4294967296 bytes, which an int could not hold.
    o.MaxCallMemory = static_cast<uint64_t>(s.MaxCallMemoryMB) << 20;
    o.MaxMemory = static_cast<uint64_t>(s.MaxMemoryMB) << 20;
    o.Secret = s.Secret;
    return o;
}

TReportCounterDaemon::TReportCounterDaemon(std::shared_ptr<const TServerContext> context, TDaemonOptions options)
    : fContext(std::move(context)), fOptions(std::move(options)), fBudget(fOptions.MaxMemory) {}

// Stop ends Run's loop if it is running; Reap(true) then shuts down every connection socket so
// blocked reads return, and joins all connection threads before the members they use are
// destroyed.
TReportCounterDaemon::~TReportCounterDaemon() {
    Stop();
    fListener.Close();
    Reap(true);
}

void TReportCounterDaemon::Log(const std::string& line) const {
    if (fContext->Log) fContext->Log(line);
}

void TReportCounterDaemon::Listen() {
    fListener = TRpcSocket::Listen(fOptions.Host, fOptions.Port);
    fPort = fListener.LocalPort();
}

std::string TReportCounterDaemon::Address() const {
    const bool v6 = fOptions.Host.find(':') != std::string::npos;
    return (v6 ? "[" + fOptions.Host + "]" : fOptions.Host) + ":" + std::to_string(fPort);
}

namespace {

// "address:port" or "[v6]:port" without the port.
std::string AddressOf(const std::string& peer) {
    const size_t colon = peer.rfind(':');
    return colon == std::string::npos ? peer : peer.substr(0, colon);
}

}  // namespace

void TReportCounterDaemon::Run() {
    Log("listening on " + Address() + (fOptions.Secret.empty() ? "" : " (shared secret required)"));
    while (!fStopping.load()) {
        // Accept waits at most 200 ms, so a Stop from another thread or a signal handler is seen
        // within that time; each pass also joins finished connection threads, whether or not a
        // socket arrived.
        TRpcSocket socket = fListener.Accept(200);
        Reap(false);
        if (!socket.Valid()) continue;
        auto connection = std::make_unique<TConnection>();
        connection->Peer = socket.PeerText();
        connection->Address = AddressOf(connection->Peer);
        // Connections still in the hand-shake are bounded per address and in all, so silent
        // sockets cannot take the slots of clients that talk; they also have a short deadline.
        std::string refusal;
        {
            std::lock_guard<std::mutex> guard(fLock);
            // operator[] creates a zero entry for an address not seen before; if that first
            // connection is refused the entry is erased below, so refused peers leave no entries
            // behind.
            int& fromAddress = fHandshakes[connection->Address];
            if (fromAddress >= fOptions.MaxHandshakesPerAddress)
                refusal = std::to_string(fromAddress) + " connections from " + connection->Address +
                          " have not finished their hand-shake";
            else if (fHandshakeTotal >= fOptions.MaxHandshakes)
                refusal = std::to_string(fHandshakeTotal) + " connections have not finished their hand-shake";
            else {
                ++fromAddress;
                ++fHandshakeTotal;
            }
            if (fromAddress == 0) fHandshakes.erase(connection->Address);
        }
        // A refused socket is closed when it goes out of scope after the fatal frame; it never
        // reaches fConnections and is not counted in fOpen.
        if (!refusal.empty()) {
            Log("refused " + connection->Peer + ": " + refusal);
            SendFatal(socket, "the server is busy: " + refusal + "; try again later");
            continue;
        }
        connection->Socket = std::move(socket);
        // The raw pointer stays valid for the whole thread: the unique_ptr in fConnections is
        // moved out only by Reap, which joins the thread before the connection is destroyed.
        TConnection* c = connection.get();
        // Counted before the thread starts, so the thread's decrement can never come first.
        ++fOpen;
        {
            std::lock_guard<std::mutex> guard(fLock);
            fConnections.push_back(std::move(connection));
        }
        c->Thread = std::thread([this, c] {
            try {
                Serve(*c);
            } catch (const std::exception& e) {
                Log(c->Peer + ": connection ended by an internal error: " + e.what());
            } catch (...) {
                Log(c->Peer + ": connection ended by an unknown internal error");
            }
            // Done is set last, so Reap(false) takes a connection only after its socket was shut
            // down and its count given back.
            c->Socket.ShutdownBoth();
            --fOpen;
            c->Done.store(true);
        });
    }
    // After Stop the listener is closed first so no new peers arrive, then every open connection
    // is shut down and joined.
    Log("stopping: " + std::to_string(fOpen.load()) + " connections still open are closed");
    fListener.Close();
    Reap(true);
}

// Gives back the hand-shake slot Run took; Serve's scope guard calls it once per admitted
// connection, whether the hand-shake succeeded, was refused or threw.
void TReportCounterDaemon::EndHandshake(const std::string& address) {
    std::lock_guard<std::mutex> guard(fLock);
    auto it = fHandshakes.find(address);
    if (it != fHandshakes.end() && --it->second <= 0) fHandshakes.erase(it);
    --fHandshakeTotal;
}

// Joins finished connection threads; with `all`, wakes and joins every one.
void TReportCounterDaemon::Reap(bool all) {
    // Finished connections are moved out under the lock and joined after it is released: a
    // connection thread may still need fLock in EndHandshake, and joining while holding it would
    // wait on that thread forever.
    std::list<std::unique_ptr<TConnection>> finished;
    {
        std::lock_guard<std::mutex> guard(fLock);
        for (auto it = fConnections.begin(); it != fConnections.end();) {
            // With all, shutting the socket makes a thread blocked in a read or write return, so
            // the join below ends.
            if (all) (*it)->Socket.ShutdownBoth();
            if (all || (*it)->Done.load()) {
                finished.push_back(std::move(*it));
                it = fConnections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : finished)
        if (c->Thread.joinable()) c->Thread.join();
}

std::shared_ptr<TdmReportCounter> TReportCounterDaemon::Handshake(TConnection& c) {
    TRpcSocket& socket = c.Socket;
    // One deadline for the whole hand-shake, however the peer spreads its bytes.
    const auto start = std::chrono::steady_clock::now();
    // Each read gets what is left of HandshakeTimeoutMs, at least 1 ms: with 5000 ms allowed and
    // 4200 ms spent, the next read may wait 800 ms.
    auto left = [&] {
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        return std::max<int>(1, fOptions.HandshakeTimeoutMs - static_cast<int>(spent));
    };
    // An empty answer means the peer already left, so only the log line is written; the null
    // pointer tells Serve the hand-shake did not succeed.
    auto refuse = [&](const std::string& answer, const std::string& logLine) {
        if (!answer.empty()) SendFatal(socket, answer);
        Log(c.Peer + ": refused: " + logLine);
        return std::shared_ptr<TdmReportCounter>();
    };
    TRpcLimits limits;
    std::optional<TRpcFrame> hello;
    try {
        hello = socket.ReadFrame(kHandshakeFrame, left(), left());
    } catch (const ERpcTimeout&) {
        return refuse("no hello within " + std::to_string(fOptions.HandshakeTimeoutMs / 1000) + " s",
                      "no hello within the hand-shake time");
    }
    if (!hello) return refuse("", "left before saying hello");
    if (hello->Type != TRpcFrameType::Hello)
        return refuse("expected a hello frame first; this is the application server's protocol", "no hello");
    // The hello payload is read in order: a 32-bit magic, a 16-bit version, then the server name
    // the client asks for, capped at MaxNameLength.
    std::string_view in = hello->Payload;
    const uint32_t magic = RpcGetU32(in);
    const uint16_t version = RpcGetU16(in);
    if (magic != kRpcMagic) return refuse("not the application server's protocol", "wrong protocol");
    if (version != kRpcVersion)
        return refuse("protocol version " + std::to_string(version) + " is not supported; this server speaks " +
                          std::to_string(kRpcVersion),
                      "protocol version " + std::to_string(version));
    const std::string serverName = RpcGetText(in, limits.MaxNameLength);

    bool authenticated = false;
    TRpcNonce serverNonce{}, clientNonce{};
    // With a secret set, the daemon sends its version and a fresh random nonce; the client must
    // answer with a 64-byte auth frame holding its own 32-byte nonce followed by a 32-byte proof
    // over the secret, both nonces and the server name.
    if (!fOptions.Secret.empty()) {
        serverNonce = RpcRandomNonce();
        std::string challenge;
        RpcPutU16(challenge, kRpcVersion);
        challenge.append(reinterpret_cast<const char*>(serverNonce.data()), serverNonce.size());
        socket.WriteFrame(TRpcFrameType::Challenge, challenge, left());
        std::optional<TRpcFrame> auth;
        try {
            auth = socket.ReadFrame(kHandshakeFrame, left(), left());
        } catch (const ERpcTimeout&) {
            return refuse("no proof of the shared secret in time", "no proof of the shared secret in time");
        }
        if (!auth) return refuse("", "the client left without proving the shared secret (has it none?)");
        if (auth->Type != TRpcFrameType::Auth || auth->Payload.size() != 64)
            return refuse("authentication required: this server needs the shared secret",
                          "no proof of the shared secret");
        std::copy(auth->Payload.begin(), auth->Payload.begin() + 32, clientNonce.begin());
        const TRpcDigest expected = RpcClientProof(fOptions.Secret, serverNonce, clientNonce, serverName);
        if (!RpcDigestEqual(expected.data(), reinterpret_cast<const uint8_t*>(auth->Payload.data()) + 32, 32))
            return refuse("authentication failed: the shared secret does not match", "wrong shared secret");
        authenticated = true;
    }
    // The server name is checked only after the secret, and without regard to case through
    // SameText.
    if (!SameText(serverName, kServerClassName))
        return refuse("unknown server name \"" + serverName + "\"; this server offers " + kServerClassName,
                      "unknown server name \"" + serverName + "\"");
    // The ready payload carries the version, an authenticated flag and, when authenticated, the
    // server's own proof over the same inputs, so the client can check that the daemon knows the
    // secret too.
    std::string ready;
    RpcPutU16(ready, kRpcVersion);
    RpcPutU8(ready, authenticated ? 1 : 0);
    if (authenticated) {
        const TRpcDigest proof = RpcServerProof(fOptions.Secret, serverNonce, clientNonce, serverName);
        ready.append(reinterpret_cast<const char*>(proof.data()), proof.size());
    }
    // Only connections past the hand-shake take one of the MaxConnections slots.
    if (++fReady > fOptions.MaxConnections) {
        // Increment and test are one atomic step, so concurrent hand-shakes cannot both take the
        // last slot: with MaxConnections 256 the 257th raises fReady to 257, undoes it here and is
        // refused.
        --fReady;
        return refuse("the server is busy: " + std::to_string(fOptions.MaxConnections) +
                          " connections are open; try again later",
                      std::to_string(fOptions.MaxConnections) + " connections are open");
    }
    try {
        // The object (and its store connection) exists before the client is told it may call.
        auto object = std::make_shared<TdmReportCounter>(fContext, authenticated);
        socket.WriteFrame(TRpcFrameType::Ready, ready, left());
        Log(c.Peer + ": connected" + (authenticated ? " (authenticated)" : ""));
        return object;
    } catch (...) {
        // If creating the object or writing the ready frame throws, the slot is given back here,
        // because Serve's ready guard exists only once an object is returned.
        --fReady;
        throw;
    }
}

void TReportCounterDaemon::Serve(TConnection& c) {
    TRpcSocket& socket = c.Socket;
    // readMs bounds each write and the completion of a frame once it has started; IdleTimeoutMs
    // bounds the wait for the next frame to begin.
    const int readMs = fOptions.ReadTimeoutMs;
    TRpcLimits limits;
    limits.MaxFrame = fOptions.MaxFrame;
    limits.MaxDecodedBytes = fOptions.MaxCallMemory;

    // Gives a counted slot back however the block is left.
    struct TSlot {
        std::function<void()> Release;
        ~TSlot() { Release(); }
    };
    try {
        std::shared_ptr<TdmReportCounter> object;
        {
            // The guard's scope ends right after Handshake, so the hand-shake slot is released
            // before the first call is read, and also when Handshake throws.
            TSlot handshake{[&] { EndHandshake(c.Address); }};
            object = Handshake(c);
        }
        if (!object) return;
        // Taken only for a successful hand-shake, matching the fReady increment Handshake kept.
        TSlot ready{[&] { --fReady; }};

        // ---- Calls until the peer leaves, breaks the protocol or stays idle too long.
        for (;;) {
            // fBudget is shared by all connections, so it bounds the frames and decoded values of
            // every call in progress together (MaxMemory), while limits.MaxDecodedBytes bounds one
            // call.
            TRpcCharge charge(&fBudget);  // what this call holds; given back after the answer
            std::optional<TRpcFrame> frame;
            try {
                frame = socket.ReadFrame(fOptions.MaxFrame, fOptions.IdleTimeoutMs, readMs, &charge);
            } catch (const ERpcTimeout& e) {
                // Only an idle timeout gets a farewell frame; a frame that started but did not
                // complete within readMs is just logged and the connection closed.
                if (e.Idle) SendFatal(socket, "closing the connection after " +
                                                  std::to_string(fOptions.IdleTimeoutMs / 1000) + " s without a call");
                Log(c.Peer + ": closed: " + e.what());
                break;
            }
            if (!frame) {
                Log(c.Peer + ": disconnected");
                break;
            }
            if (frame->Type != TRpcFrameType::Call) {
                SendFatal(socket, "unexpected frame type " + std::to_string(static_cast<int>(frame->Type)) +
                                      " after the hand-shake");
                Log(c.Peer + ": closed: unexpected frame type " + std::to_string(static_cast<int>(frame->Type)));
                break;
            }
            TRpcCall call;
            limits.Charge = &charge;
            try {
                call = RpcDecodeCall(frame->Payload, limits);
            } catch (const std::exception& e) {
                // The frame boundary is intact, so the connection can go on after the answer.
                std::string_view head = frame->Payload;
                // The call id is the payload's first four bytes when there are that many, else 0,
                // so the client can match the error to its call.
                const uint32_t id = head.size() >= 4 ? RpcGetU32(head) : 0;
                socket.WriteFrame(TRpcFrameType::Error, RpcEncodeError(id, e.what()), readMs);
                Log(c.Peer + ": " + e.what());
                continue;
            }
            frame.reset();  // the decoded values replace the frame's bytes
            std::string answer;
            try {
                // Every argument is handed over by reference: a by-value argument is not copied
                // again, and only the by-reference ones are sent back.
                std::vector<TVarArg> args;
                args.reserve(call.Args.size());
                for (Variant& arg : call.Args) args.push_back(TVarArg::ByRef(arg));
                TRpcResult result;
                result.CallId = call.CallId;
                result.Result = object->Invoke(call.Member, call.Kind, TVarArgs(args));
                // Only arguments the call marked as by-reference are sent back, each with its
                // index, after Invoke may have changed them.
                for (size_t i = 0; i < call.Args.size(); ++i)
                    if (call.ByRef[i]) result.Written.emplace_back(static_cast<uint16_t>(i), std::move(call.Args[i]));
                answer = RpcEncodeFrame(TRpcFrameType::Result, RpcEncodeResult(result));
            } catch (const std::exception& e) {
                // An exception from Invoke becomes an error answer for that call id; the
                // connection stays open for the next call.
                answer = RpcEncodeFrame(TRpcFrameType::Error, RpcEncodeError(call.CallId, e.what()));
            }
            socket.WriteAll(answer, readMs);
        }
    } catch (const ERpcFrameTooLarge& e) {
        SendFatal(socket, e.what());
        Log(c.Peer + ": closed: " + e.what());
    } catch (const ERpcProtocolError& e) {
        SendFatal(socket, e.what());
        Log(c.Peer + ": closed: " + e.what());
    } catch (const EStoreError& e) {
        SendFatal(socket, std::string("the server cannot open its store: ") + e.what());
        Log(c.Peer + ": refused: " + e.what() + " (store " + e.File + ")");
    } catch (const EDatabaseError& e) {
        SendFatal(socket, "the server cannot open its store; its log says why");
        Log(c.Peer + ": refused: " + e.what());
    } catch (const EOSError& e) {
        // An operating-system error on the socket is only logged; no fatal frame is attempted.
        Log(c.Peer + ": closed: " + e.what());
    }
}

}  // namespace rcs

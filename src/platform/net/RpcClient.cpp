/*
 * Client side of the application server's protocol. Open connects a TRpcSocket and runs the
 * hand-shake: Hello, then an optional Challenge answered by Auth, then Ready; when a secret is
 * configured, the server must prove it as well. Invoke then sends one Call frame at a time under
 * fLock and maps the Result, Error or Fatal answer to a return value, an EOleException or a broken
 * connection. Once a connection is broken, every later Invoke is refused. TRemoteAutoObject routes
 * automation invocations through a shared connection, and RpcConnectObject builds one from a host
 * and port.
 */
#include "platform/net/RpcClient.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace plat {

// The hand-shake runs before the pointer is handed out, so a caller never holds a connection that
// has not completed it; on failure the exception leaves and the destructor closes the socket.
std::shared_ptr<TRpcConnection> TRpcConnection::Open(const std::string& host, uint16_t port,
                                                     const std::string& serverName,
                                                     const TRpcClientOptions& options) {
    std::shared_ptr<TRpcConnection> c(new TRpcConnection());
    c->fOptions = options;
    c->fServerName = serverName;
    c->fEndpoint = host + ":" + std::to_string(port);
    c->fSocket = TRpcSocket::Connect(host, port, options.ConnectTimeoutMs);
    c->Handshake();
    return c;
}

TRpcConnection::~TRpcConnection() { Close(); }

// The Hello payload is the magic number, the protocol version and the server name; each read
// allows at most 64 KiB and uses the connect timeout. An empty optional from ReadFrame means the
// peer closed the stream.
void TRpcConnection::Handshake() {
    const int timeout = fOptions.ConnectTimeoutMs;
    std::string hello;
    RpcPutU32(hello, kRpcMagic);
    RpcPutU16(hello, kRpcVersion);
    RpcPutText(hello, fServerName);
    try {
        fSocket.WriteFrame(TRpcFrameType::Hello, hello, timeout);
        auto frame = fSocket.ReadFrame(64 * 1024, timeout, timeout);
        if (!frame) throw EOleError("the application server at " + fEndpoint + " closed the connection");
        TRpcNonce clientNonce{};
        TRpcNonce serverNonce{};
        if (frame->Type == TRpcFrameType::Challenge) {
            if (fOptions.Secret.empty())
                throw EOleError("the application server at " + fEndpoint +
                                " requires a shared secret; configure the same secret for the client");
            std::string_view in = frame->Payload;
            // A 16-bit field in front of the server nonce is read and discarded.
            RpcGetU16(in);
            const std::string nonce = RpcGetBytes(in, serverNonce.size());
            std::copy(nonce.begin(), nonce.end(), serverNonce.begin());
            clientNonce = RpcRandomNonce();
            const TRpcDigest proof = RpcClientProof(fOptions.Secret, serverNonce, clientNonce, fServerName);
            // The Auth payload is the client nonce followed directly by the proof, with no length
            // fields.
            std::string auth(reinterpret_cast<const char*>(clientNonce.data()), clientNonce.size());
            auth.append(reinterpret_cast<const char*>(proof.data()), proof.size());
            fSocket.WriteFrame(TRpcFrameType::Auth, auth, timeout);
            frame = fSocket.ReadFrame(64 * 1024, timeout, timeout);
            if (!frame) throw EOleError("the application server at " + fEndpoint + " closed the connection");
        }
        if (frame->Type == TRpcFrameType::Fatal) {
            std::string_view in = frame->Payload;
            throw EOleError("the application server at " + fEndpoint + " refused the connection: " +
                            RpcGetText(in, 64 * 1024));
        }
        if (frame->Type != TRpcFrameType::Ready)
            throw EOleError("the peer at " + fEndpoint + " does not speak the application server's protocol");
        std::string_view in = frame->Payload;
        const uint16_t version = RpcGetU16(in);
        const uint8_t flags = RpcGetU8(in);
        if (version != kRpcVersion)
            throw EOleError("the application server at " + fEndpoint + " speaks protocol version " +
                            std::to_string(version) + ", this client " + std::to_string(kRpcVersion));
        // Without a client secret, a server that sets no flag in bit 0 is still accepted;
        // fAuthenticated only records what it said.
        fAuthenticated = (flags & 1) != 0;
        if (!fOptions.Secret.empty()) {
            // Mutual: a server that skipped the challenge or cannot prove the secret is not ours.
            if (!fAuthenticated || in.size() != 32)
                throw EOleError("the application server at " + fEndpoint +
                                " did not prove the shared secret; check the server's configuration");
            // The server's proof is recomputed from both nonces and the server name this client
            // asked for, and the bytes after version and flags must equal it.
            const TRpcDigest expected = RpcServerProof(fOptions.Secret, serverNonce, clientNonce, fServerName);
            if (!RpcDigestEqual(expected.data(), reinterpret_cast<const uint8_t*>(in.data()), expected.size()))
                throw EOleError("the application server at " + fEndpoint + " holds a different shared secret");
        }
    } catch (const ERpcProtocolError& e) {
        // Every failure closes the socket before the exception leaves. Only protocol errors are
        // reworded to name the endpoint; the rest are rethrown as they are.
        fSocket.Close();
        throw EOleError("hand-shake with the application server at " + fEndpoint + " failed: " + e.what());
    } catch (...) {
        fSocket.Close();
        throw;
    }
}

// Never returns: it marks the connection, closes the socket and throws, which is what lets
// Invoke's switch cases end in it without falling through.
void TRpcConnection::Broken(const std::string& why) {
    fBroken = true;
    fSocket.Close();
    throw EOleError("the connection to the application server at " + fEndpoint + " was lost: " + why);
}

Variant TRpcConnection::Invoke(const std::string& name, TInvokeKind kind, TVarArgs args) {
    // Holding the lock for the whole exchange keeps calls from different threads from
    // interleaving, so each answer read here belongs to the call just written.
    std::lock_guard<std::mutex> guard(fLock);
    if (fBroken || !fSocket.Valid())
        throw EOleError("not connected to the application server at " + fEndpoint + "; connect again");
    TRpcCall call;
    call.CallId = fNextCallId++;
    call.Kind = kind;
    call.Member = name;
    for (const TVarArg& a : args) {
        call.Args.push_back(a.Value());
        call.ByRef.push_back(a.IsByRef());
    }
    const std::string payload = RpcEncodeCall(call);  // raises before anything is sent
    std::optional<TRpcFrame> frame;
    // After a failed write or read the position in the stream is unknown, so any failure here
    // breaks the connection instead of leaving it to the next call.
    try {
        fSocket.WriteFrame(TRpcFrameType::Call, payload, fOptions.CallTimeoutMs);
        frame = fSocket.ReadFrame(fOptions.MaxAnswer, fOptions.CallTimeoutMs, fOptions.CallTimeoutMs);
    } catch (const ERpcTimeout& e) {
        Broken(std::string("no answer to ") + name + " in time");
    } catch (const std::exception& e) {
        Broken(e.what());
    }
    if (!frame) Broken("the server closed the connection");
    try {
        switch (frame->Type) {
            case TRpcFrameType::Result: {
                TRpcLimits limits;
                limits.MaxFrame = fOptions.MaxAnswer;
                // The server's answers are trusted further than clients' calls: a large provider
                // answer is legitimate.
                limits.MaxDecodedBytes = 4ull * fOptions.MaxAnswer;
                TRpcResult r = RpcDecodeResult(frame->Payload, limits);
                // Answers come back in order on one stream, so a different call id means the
                // stream is out of step.
                if (r.CallId != call.CallId) Broken("an answer to another call arrived");
                // Written entries only land on by-reference arguments whose index lies inside
                // args; any other index is ignored.
                for (auto& [index, value] : r.Written) {
                    if (index < args.size() && args[index].IsByRef()) args[index].Value() = std::move(value);
                }
                return std::move(r.Result);
            }
            case TRpcFrameType::Error: {
                std::string message;
                const uint32_t id = RpcDecodeError(frame->Payload, message);
                // Call id 0 is accepted as well. An Error frame leaves the connection usable and
                // surfaces as the server's own exception.
                if (id != call.CallId && id != 0) Broken("an answer to another call arrived");
                throw EOleException(message, 0, fServerName);
            }
            case TRpcFrameType::Fatal: {
                std::string_view in = frame->Payload;
                const std::string message = RpcGetText(in, 64 * 1024);
                Broken(message);
            }
            default:
                Broken("an unexpected frame arrived");
        }
    } catch (const ERpcProtocolError& e) {
        Broken(e.what());
    }
}

// Takes the lock, so it waits until a call in progress has ended.
bool TRpcConnection::Connected() const {
    std::lock_guard<std::mutex> guard(fLock);
    return !fBroken && fSocket.Valid();
}

// Does not set fBroken; Invoke still refuses afterwards because the socket is no longer valid.
void TRpcConnection::Close() {
    std::lock_guard<std::mutex> guard(fLock);
    fSocket.Close();
}

TRemoteAutoObject::TRemoteAutoObject(std::shared_ptr<TRpcConnection> connection)
    : TAutoObject(connection->ServerName()), fConnection(std::move(connection)) {}

Variant TRemoteAutoObject::DoInvoke(const std::string& name, TInvokeKind kind, TVarArgs args) {
    return fConnection->Invoke(name, kind, args);
}

// Only trailing CR and LF are stripped: "abc\r\n" reads as "abc", while blanks and inner line
// breaks stay part of the secret.
std::string RpcReadSecretFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // errno is saved at once, before building the message can change it.
        const int error = errno;
        throw EInOutError("cannot read the shared-secret file " + path + ": " +
                              (error ? std::strerror(error) : "unknown reason"),
                          error);
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string secret = ss.str();
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
    return secret;
}

// Connects and completes the hand-shake before the object exists, so a failure raises here rather
// than on the first call.
TAutoObjectPtr RpcConnectObject(const std::string& host, uint16_t port, const std::string& serverName,
                                const TRpcClientOptions& options) {
    return std::make_shared<TRemoteAutoObject>(TRpcConnection::Open(host, port, serverName, options));
}

}  // namespace plat

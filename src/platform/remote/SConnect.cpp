/*
 * Connects the client to an application server. A broker component keeps a list of server machines
 * with ports and enabled flags. The socket connection opens an RPC connection, trying either the
 * broker's enabled servers in order or its own address and port, and wraps it in a remote
 * automation object. A server object can also be handed over in-process with SetAppServer.
 * GetServer opens on demand and returns whichever object is present. Setters of the connection's
 * target close an open connection outside loading. A streamed Connected is applied only in Loaded.
 * ClientSharedSecret finds the client configuration through the registry and reads the secret file
 * it names.
 */
#include "platform/remote/SConnect.h"

#include "platform/core/SysUtils.h"
#include "platform/forms/DfmReader.h"
#include "platform/net/RpcClient.h"
#include "platform/system/IniFiles.h"
#include "platform/system/Registry.h"
#include "platform/system/SysInfo.h"

namespace plat {

namespace {

// Non-visual components carry their place on the design surface; it means nothing at run time.
bool IsDesignPosition(const std::string& name, const TDfmValue& value) {
    return value.Kind == TDfmValueKind::Integer && (SameText(name, "Left") || SameText(name, "Top"));
}

std::string Endpoint(const std::string& host, int port) {
    // A host containing a colon, an IPv6 literal, gets brackets: ("::1", 211) gives "[::1]:211",
    // while ("db1", 211) gives "db1:211".
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

// ---- TSimpleObjectBroker -------------------------------------------------------------------

PLAT_REGISTER_CLASS(TServerItem, TCollectionItem) {
    b.Property("ComputerName", &TServerItem::ComputerName);
    b.Property("Port", &TServerItem::Port).Default(211);
    b.Property("Enabled", &TServerItem::Enabled).Default(1);
}

PLAT_REGISTER_CLASS(TServerCollection, TOwnedCollection) {}
TServerCollection::TServerCollection(TSimpleObjectBroker* owner) : TOwnedCollection(owner, TServerItem::StaticClass()) {}

TServerItem* TServerCollection::Add(const std::string& computerName, int port) {
    // The collection was made for TServerItem, so each item TCollection::Add creates is of that
    // class and the cast holds.
    auto* item = static_cast<TServerItem*>(TCollection::Add());
    item->ComputerName = computerName;
    item->Port = port;
    return item;
}

PLAT_REGISTER_CLASS(TSimpleObjectBroker, TComponent) {
    b.Property("Servers", &TSimpleObjectBroker::Servers, &TSimpleObjectBroker::SetServers);
}

TSimpleObjectBroker::TSimpleObjectBroker(TComponent* owner)
    : TComponent(owner), fServers(std::make_unique<TServerCollection>(this)) {}
TSimpleObjectBroker::~TSimpleObjectBroker() = default;

bool TSimpleObjectBroker::ReadDefinedProperty(const std::string& name, const TDfmValue& value) {
    return IsDesignPosition(name, value) || TComponent::ReadDefinedProperty(name, value);
}

// ---- TSocketConnection ---------------------------------------------------------------------

PLAT_REGISTER_CLASS(TSocketConnection, TComponent) {
    b.Property("Address", &TSocketConnection::Address, &TSocketConnection::SetAddress);
    b.Property("Port", &TSocketConnection::Port, &TSocketConnection::SetPort).Default(211);
    b.Property("ServerName", &TSocketConnection::ServerName, &TSocketConnection::SetServerName);
    b.Property("ObjectBroker", &TSocketConnection::ObjectBroker, &TSocketConnection::SetObjectBroker);
    b.Property("SupportCallbacks", &TSocketConnection::SupportCallbacks, &TSocketConnection::SetSupportCallbacks)
        .Default(1);
    b.Property("Connected", &TSocketConnection::Connected, &TSocketConnection::SetConnected).Default(0);
}

TSocketConnection::TSocketConnection(TComponent* owner) : TComponent(owner) {}

TSocketConnection::~TSocketConnection() {
    // The remote object, made over fConnection, is dropped before that connection is closed.
    fRemote.reset();
    if (fConnection) fConnection->Close();
}

bool TSocketConnection::ReadDefinedProperty(const std::string& name, const TDfmValue& value) {
    return IsDesignPosition(name, value) || TComponent::ReadDefinedProperty(name, value);
}

void TSocketConnection::SetAddress(const std::string& s) {
    if (s == fAddress) return;
    // Closing here makes the next Open use the new value. During loading the value is only stored.
    if (!IsLoading()) Close();
    fAddress = s;
}

void TSocketConnection::SetPort(int p) {
    if (p == fPort) return;
    if (!IsLoading()) Close();
    fPort = p;
}

void TSocketConnection::SetServerName(const std::string& s) {
    if (s == fServerName) return;
    if (!IsLoading()) Close();
    fServerName = s;
}

void TSocketConnection::SetObjectBroker(TSimpleObjectBroker* b) {
    if (b == fBroker) return;
    if (!IsLoading()) Close();
    // The free notification moves from the old broker to the new one, so Notification can clear
    // the pointer if the broker is freed.
    if (fBroker) fBroker->RemoveFreeNotification(this);
    fBroker = b;
    if (fBroker) fBroker->FreeNotification(this);
}

void TSocketConnection::Notification(TComponent* c, TOperation op) {
    TComponent::Notification(c, op);
    // Once the broker is gone, Open falls back to the connection's own address.
    if (op == opRemove && c == fBroker) fBroker = nullptr;
}

bool TSocketConnection::Connected() const {
    // A handed in-process object counts as connected without any socket.
    if (fInProcess) return true;
    return fConnection && fConnection->Connected();
}

void TSocketConnection::SetConnected(bool v) {
    if (IsLoading()) {
        // Kept until Loaded, so opening waits until the address, broker and server name are all
        // read, whatever their order in the description.
        fStreamedConnected = v;
        return;
    }
    if (v) Open();
    else Close();
}

void TSocketConnection::Loaded() {
    TComponent::Loaded();
    if (fStreamedConnected) Open();
}

std::shared_ptr<TRpcConnection> TSocketConnection::Connect(const std::string& host, int port,
                                                           const std::string& secret) const {
    const std::string where = "the application server \"" + fServerName + "\" at " + Endpoint(host, port);
    // Checked before any attempt: port 0 or 70000 is rejected, so the cast to uint16_t below never
    // wraps.
    if (port < 1 || port > 65535)
        throw ESocketConnectionError(Name() + ": the port of " + where +
                                     " is not a TCP port (1 to 65535); check the ServerPort of the client "
                                     "configuration");
    TRpcClientOptions options;
    options.Secret = secret;
    options.ConnectTimeoutMs = ConnectTimeoutMs;
    options.CallTimeoutMs = CallTimeoutMs;
    try {
        return TRpcConnection::Open(host, static_cast<uint16_t>(port), fServerName, options);
    } catch (const EOSError& e) {
        throw ESocketConnectionError(Name() + ": cannot connect to " + where + ": " + e.Message() +
                                     "; check that reportcounter-server runs on " + host + " and listens on port " +
                                     std::to_string(port) +
                                     ", and the ComputerName and ServerPort of the client configuration");
    } catch (const EOleError& e) {
        std::string hint = "check that the server name is right and that both sides use the same shared secret "
                           "(SharedSecret of the server's OrreryS.ini, SharedSecretFile of the client's "
                           "OrreryC.ini)";
        throw ESocketConnectionError(Name() + ": " + where + " refused the connection or failed the hand-shake: " +
                                     e.Message() + "; " + hint);
    }
}

void TSocketConnection::Open() {
    if (Connected()) return;
    Close();  // drops a connection that broke
    if (Trim(fServerName).empty())
        throw ESocketConnectionError(Name() + ": no server name; set ServerName to the class of the server object "
                                     "(for the report servers \"ReportCounterS.dmReportCounter\")");
    // The candidates: the broker's enabled servers in order, or the connection's own address.
    std::vector<std::pair<std::string, int>> targets;
    if (fBroker) {
        for (int i = 0; i < fBroker->Servers()->Count(); ++i) {
            const TServerItem* s = fBroker->Servers()->Item(i);
            // Names are trimmed, and disabled entries or entries with blank names are left out,
            // keeping the broker's order.
            if (s->Enabled && !Trim(s->ComputerName).empty()) targets.emplace_back(Trim(s->ComputerName), s->Port);
        }
        if (targets.empty())
            throw ESocketConnectionError(Name() + ": the object broker " + fBroker->Name() +
                                         " lists no enabled server with a computer name");
    } else {
        if (Trim(fAddress).empty())
            throw ESocketConnectionError(Name() + ": no address of the application server \"" + fServerName +
                                         "\" (port " + std::to_string(fPort) +
                                         "); check the ComputerName of [Server Information] in the client "
                                         "configuration");
        targets.emplace_back(Trim(fAddress), fPort);
    }
    // A secret set on the connection wins. Otherwise the one named by the client configuration is
    // used, and reading it can throw before any attempt.
    const std::string secret = fSecret.empty() ? ClientSharedSecret() : fSecret;
    std::string failures;
    for (const auto& [host, port] : targets) {
        try {
            fConnection = Connect(host, port, secret);
            fRemote = std::make_shared<TRemoteAutoObject>(fConnection);
            return;
        } catch (const ESocketConnectionError& e) {
            // A single target rethrows its own error unchanged. With several, each message is
            // collected and the next target is tried, so two failing servers end with "none …
            // answered: A; B".
            if (targets.size() == 1) throw;
            failures += std::string(failures.empty() ? "" : "; ") + e.what();
        }
    }
    throw ESocketConnectionError(Name() + ": none of the servers of the object broker answered: " + failures);
}

void TSocketConnection::Close() {
    // The in-process object is forgotten as well, so SetAppServer's Close drops any object handed
    // before.
    fInProcess.reset();
    fRemote.reset();
    if (fConnection) {
        fConnection->Close();
        fConnection.reset();
    }
}

Variant TSocketConnection::AppServer() const {
    // The in-process object comes first. The remote one is given only while its connection is
    // still up; otherwise the variant is empty.
    if (fInProcess) return Variant(fInProcess);
    if (fRemote && fConnection && fConnection->Connected()) return Variant(fRemote);
    return Variant();
}

void TSocketConnection::SetAppServer(const Variant& server) {
    // An empty variant is allowed. It only closes, leaving no server handed over.
    if (!server.IsEmpty() && !server.IsObject())
        throw ESocketConnectionError(Name() + ": the application server handed over must be an automation object");
    Close();
    if (server.IsObject()) fInProcess = server.AsObject();
}

TAutoObjectPtr TSocketConnection::GetServer() {
    // May throw from Open. After a successful Open, fRemote is set, so the result is never null
    // unless an in-process object was never handed and Open failed.
    if (!Connected()) Open();
    return fInProcess ? fInProcess : fRemote;
}

std::string TSocketConnection::ConnectedEndpoint() const {
    // Empty when no connection is up, including for an in-process server.
    return fConnection && fConnection->Connected() ? fConnection->Endpoint() : std::string();
}

// ---- The client's shared secret ------------------------------------------------------------

std::string ClientSharedSecret() {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    // A missing key, folder or setting gives an empty secret rather than an error.
    if (!reg.OpenKeyReadOnly("\\Software\\QMB\\Orrery")) return "";
    std::string folder = Trim(reg.ReadString("ClientPath"));
    const std::string profileType = Trim(reg.ReadString("ProfileType"));
    reg.CloseKey();
    if (folder.empty()) return "";
    // A trailing slash is added so file names can be appended directly.
    if (folder.back() != '/') folder += '/';
    // The same file the configuration reader takes: the user's profile copy first.
    std::string iniName = folder + "OrreryC.ini";
    // Any profile type other than empty or "0" prefers the user's own copy, but only when that
    // file exists.
    if (!profileType.empty() && profileType != "0") {
        const std::string profile = folder + "Profile/" + GetUserName() + "/OrreryC.ini";
        if (FileExists(profile)) iniName = profile;
    }
    if (!FileExists(iniName)) return "";
    const TMemIniFile ini(iniName);
    std::string file = Trim(ini.ReadString("Server Information", "SharedSecretFile", ""));
    if (file.empty()) return "";
    // As the configuration's folders: "/..." is absolute; "\..." or a plain name is in the installation.
    const bool absolute = file[0] == '/';
    if (file[0] == '\\') file.erase(0, 1);
    for (char& c : file)
        if (c == '\\') c = '/';
    if (!absolute) file = folder + file;
    std::string secret;
    try {
        secret = RpcReadSecretFile(file);
    } catch (const EInOutError& e) {
        throw ESocketConnectionError(std::string(e.what()) + " (named by SharedSecretFile of [Server Information] in " +
                                     iniName + "); check that the file exists and this user may read it");
    }
    // A configured but empty secret file is an error, unlike an absent setting, which gives an
    // empty secret.
    if (secret.empty())
        throw ESocketConnectionError("the shared-secret file " + file + " (named by SharedSecretFile of [Server "
                                     "Information] in " + iniName + ") is empty");
    return secret;
}

}  // namespace plat

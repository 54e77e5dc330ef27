/*
 * Implements the automation object that modules call. The application object answers GetMessage,
 * CallHelp and GetFileList itself and hands out three service objects on request (Counter,
 * Validator and F2Window). Each service is created once, kept in fCounter, fValidator or
 * fF2Window, holds only a weak pointer back, and forwards each call to the application's methods.
 * Most answers come from company databases opened by name and cached in fDbs, driven by LOOKUPDEF
 * rows of modes Q, C and F. Scheme lookups go to the application server instead, and the
 * interactive calls open the date picker or the lookup window.
 */
#include "client/host/HostApp.h"

#include <ctime>
#include <filesystem>
#include <sys/stat.h>

#include "client/host/CodeTree.h"
#include "client/host/DatePicker.h"
#include "client/host/LookupWindow.h"
#include "client/host/SimpleSql.h"
#include "environment/OrreryINI.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/remote/SConnect.h"
#include "platform/system/Library.h"
#include "platform/system/Shell.h"

using namespace plat;
namespace fs = std::filesystem;

namespace host {

namespace {

// Class the scheme lookup creates in process or names on the socket connection.
const char* const ServerClassName = "ReportCounterS.dmReportCounter";

// Arrays, objects and null become empty text; any other value goes through AsString.
std::string Text(const Variant& v) {
    if (v.IsArray() || v.IsObject() || v.IsNull()) return std::string();
    return v.AsString();
}

// Simplified to traditional Chinese through the installation's conversion library.
std::string ToTraditional(const std::string& text) {
    // The library handle and its GBtoBIG5 entry are kept in statics for later calls; a null answer
    // from the converter returns the text unchanged.
    static HMODULE lib = nullptr;
    static const char* (*convert)(const char*) = nullptr;
    if (!lib) {
        lib = LoadLibrary("Radorudavu.dll");
        if (lib) convert = reinterpret_cast<const char* (*)(const char*)>(GetProcAddress(lib, "GBtoBIG5"));
    }
    if (!convert) return text;  // without the library the simplified text still reads
    const char* r = convert(text.c_str());
    return r ? std::string(r) : text;
}

// A service object: its members call back into the application object while it lives.
class TService : public TDispatchObject {
public:
    // A weak pointer, so a service the module still holds does not keep the application object
    // alive.
    TService(const std::string& name, std::weak_ptr<TAutoObject> app) : TDispatchObject(name), fApp(std::move(app)) {}

protected:
    // Every service call passes through here; once the application object is destroyed, calls
    // raise EOleError.
    THostApplication& App() const {
        auto app = fApp.lock();
        if (!app) throw EOleError("The host application object is gone; its services cannot answer any more");
        return static_cast<THostApplication&>(*app);
    }

private:
    std::weak_ptr<TAutoObject> fApp;
};

class TCounterService : public TService {
public:
    explicit TCounterService(std::weak_ptr<TAutoObject> app) : TService("VantorWorkCenter.Counter", std::move(app)) {
        RegisterMethod("GetSysInfo", [this](TAutoArgs& a) { return App().GetSysInfo(Text(a[0])); });
        RegisterMethod("GetCounter", [this](TAutoArgs& a) { return App().GetCounter(Text(a[0]), a.Get(1), a.Get(2)); });
    }
};

class TValidatorService : public TService {
public:
    explicit TValidatorService(std::weak_ptr<TAutoObject> app)
        : TService("VantorWorkCenter.Validator", std::move(app)) {
        // QueryData lets Check try a mode Q definition before mode C; CheckValue uses mode C only.
        RegisterMethod("QueryData", [this](TAutoArgs& a) { return Answer(a, true); });
        RegisterMethod("CheckValue", [this](TAutoArgs& a) { return Answer(a, false); });
    }

private:
    Variant Answer(TAutoArgs& a, bool query) {
        Variant row;
        // Arguments: 0 lookup id, 1 sub id, 2 database name, 3 key values.
        bool found = App().Check(Text(a[0]), Text(a[1]), Text(a.Get(2)), a.Get(3), row, query);
        // A fifth argument, when passed, receives the found row or an empty value; the return
        // value is only the found flag.
        if (a.Count() > 4) a.Out(4) = found ? row : Variant();
        return Variant(found);
    }
};

class TF2WindowService : public TService {
public:
    explicit TF2WindowService(std::weak_ptr<TAutoObject> app) : TService("VantorWorkCenter.F2Window", std::move(app)) {
        RegisterMethod("F2GetData", [this](TAutoArgs& a) { return App().F2GetData(a[0]); });
        RegisterMethod("ShowInputDay", [this](TAutoArgs& a) { return Variant(App().ShowInputDay(a[0])); });
        RegisterMethod("GetPhrase", [this](TAutoArgs& a) { return Variant(App().GetPhrase(Text(a[0]), Text(a.Get(1)))); });
    }
};

Variant RowVariant(const TRow& row, size_t columns) {
    // columns 0 means the whole row, else at most that many values: a five-value row gives 3
    // values for columns 3 and all 5 for columns 8.
    std::vector<Variant> v(row.begin(), row.begin() + static_cast<long>(std::min(columns ? columns : row.size(), row.size())));
    return VarArrayOf(v);
}

struct TLookupDef {
    std::string Caption, Sql, Titles, Source;
    int ReturnCols = 0, SearchCol = 0;
};

std::optional<TLookupDef> FindDef(TCompanyDb& db, const std::string& id, const std::string& sub, const std::string& mode) {
    // Only the first matching row is used; Source is read from column 5 and the two integers from
    // columns 3 and 4.
    auto r = db.Query("SELECT CAPTION, SQLTEXT, TITLES, RETURNCOLS, SEARCHCOL, SOURCE FROM LOOKUPDEF "
                      "WHERE LOOKUPID = ?1 AND SUBID = ?2 AND MODE = ?3",
                      {id, sub, mode});
    if (r.Rows.empty()) return std::nullopt;
    auto& row = r.Rows[0];
    return TLookupDef{row[0].AsString(), row[1].AsString(), row[2].AsString(), row[5].AsString(), row[3].AsInteger(),
                      row[4].AsInteger()};
}

// Every separator yields a piece, empty ones included: "A||B" gives {"A", "", "B"} and "" gives
// {""}.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

// Does the user have a scheme of this name for this program? Asks the application server's
// scheme store the way the module reaches it (in process for 127.0.0.1, else the daemon).
std::optional<TRow> FindScheme(const std::string& name, const std::string& user, const std::string& program) {
    // Uses the first configured server: row 0 holds the address in column 0 and the port in column
    // 1.
    qm::TOrreryIniC ini;
    if (!ini.ServerAddresses.IsArray()) throw Exception("no application server is configured (OrreryC.ini)");
    std::string address = Trim(ini.ServerAddresses.At(0, 0).AsString());
    int port = ini.ServerAddresses.At(1, 0).AsInteger();
    Variant server;
    // The deleter calls Free, so the connection is released on every return and exception; it
    // stays null in the in-process case.
    std::unique_ptr<TSocketConnection, void (*)(TSocketConnection*)> conn(nullptr, [](TSocketConnection* c) { c->Free(); });
    if (address == "127.0.0.1") {
        server = Variant(CreateOleObject(ServerClassName));
    } else {
        conn.reset(CreateObject<TSocketConnection>(nullptr));
        conn->SetAddress(address);
        conn->SetPort(port);
        conn->SetServerName(ServerClassName);
        conn->Open();
        server = conn->AppServer();
    }
    // LoadTable gets the user and program keys by reference; ProviderRead of pvdConSave then
    // answers field names in element 0 and records in element 1.
    Variant keys = VarArrayOf({Variant(user), Variant(program)});
    OleCall(server, "LoadTable", {Ref(keys)});
    Variant answer = OleCall(server, "ProviderRead", {Variant("pvdConSave")});
    const Variant& fields = answer[0];
    const Variant& records = answer[1];
    int nameAt = -1, dateAt = -1;
    // Field names match case-insensitively; without NCONDITION no scheme can match, and without
    // CREATE_DATE the returned date is empty.
    for (int i = fields.LowBound(); i <= fields.HighBound(); ++i) {
        if (SameText(fields[i].AsString(), "NCONDITION")) nameAt = i;
        if (SameText(fields[i].AsString(), "CREATE_DATE")) dateAt = i;
    }
    if (nameAt < 0) return std::nullopt;
    for (int r = records.LowBound(); r <= records.HighBound(); ++r) {
        const Variant& rec = records[r];
        // Names compare exactly; the returned row is name, user, program and creation date.
        if (VarToStr(rec[nameAt]) == name)
            return TRow{Variant(name), Variant(user), Variant(program), Variant(dateAt >= 0 ? VarToStr(rec[dateAt]) : std::string())};
    }
    return std::nullopt;
}

}  // namespace

// A one-dimensional array gives one text per element, a single value gives one, empty or null
// gives none, and more dimensions throw.
std::vector<std::string> KeyTexts(const Variant& keys) {
    std::vector<std::string> out;
    if (keys.IsArray()) {
        if (keys.DimCount() != 1) throw Exception("the key values must be a one-dimensional array");
        for (int i = keys.LowBound(); i <= keys.HighBound(); ++i) out.push_back(Text(keys[i]));
    } else if (!keys.IsEmpty() && !keys.IsNull()) {
        out.push_back(Text(keys));
    }
    return out;
}

THostApplication::THostApplication(THostSettings settings)
    : TDispatchObject("VantorWorkCenter.Manager"), fSettings(std::move(settings)) {
    // weak_from_this yields an empty pointer while the constructor runs, so the lambda defers the
    // call until a method is invoked, when a shared_ptr owns the object.
    auto self = [this]() { return weak_from_this(); };
    RegisterMethod("Com_Counter", [this, self](TAutoArgs&) {
        // Created on the first request; later requests return the same object.
        if (!fCounter) fCounter = std::make_shared<TCounterService>(self());
        return Variant(fCounter);
    });
    RegisterMethod("Com_Validator", [this, self](TAutoArgs&) {
        if (!fValidator) fValidator = std::make_shared<TValidatorService>(self());
        return Variant(fValidator);
    });
    RegisterMethod("Com_F2Window", [this, self](TAutoArgs&) {
        if (!fF2Window) fF2Window = std::make_shared<TF2WindowService>(self());
        return Variant(fF2Window);
    });
    RegisterMethod("GetMessage", [this](TAutoArgs& a) { return Variant(GetMessage(Text(a[0]), Text(a.Get(1)))); });
    RegisterMethod("CallHelp", [this](TAutoArgs& a) {
        CallHelp(a.Get(0));
        return Variant();
    });
    RegisterMethod("GetFileList", [this](TAutoArgs& a) { return Variant(GetFileList(a.Get(0))); });
}

// Maps an object's identity to its service name; null, foreign objects and services not yet
// created give "".
std::string THostApplication::ServiceName(const TAutoObject* object) const {
    if (!object) return {};
    if (object == this) return "AppObject";
    if (object == fCounter.get()) return "Counter";
    if (object == fValidator.get()) return "Validator";
    if (object == fF2Window.get()) return "F2Window";
    return {};
}

TCompanyDb& THostApplication::Db(const std::string& dbName) {
    // An empty name means the settings' database. Each database is opened once and kept, and
    // returned references stay valid because the map owns the objects through unique_ptr.
    std::string name = dbName.empty() ? fSettings.DbName : dbName;
    auto it = fDbs.find(name);
    if (it != fDbs.end()) return *it->second;
    auto db = std::make_unique<TCompanyDb>(TCompanyDb::FileFor(fSettings.InstallFolder, name));
    return *(fDbs[name] = std::move(db));
}

std::string THostApplication::UICodePage() {
    // Read from the ini file on first use, defaulting to 936, then kept in fSettings.
    if (fSettings.UICodePage.empty()) {
        qm::TOrreryIniC ini;
        fSettings.UICodePage = ini.UICodePage.empty() ? std::string("936") : ini.UICodePage;
    }
    return fSettings.UICodePage;
}

std::string THostApplication::GetMessage(const std::string& type, const std::string& id) {
    auto r = Db(fSettings.DbName).Query("SELECT CHS, ENG FROM MSGCAT WHERE MSGTYPE = ?1 AND MSGID = ?2", {type, id});
    std::string cp = UICodePage();
    // 437 gives English, 950 gives Chinese converted to traditional, any other page the Chinese
    // text as stored; the missing-message notice follows the same rule.
    if (r.Rows.empty()) {
        if (cp == "437")
            return "Message " + type + ";" + id + " is missing from the message catalogue; tell your system administrator.";
        std::string t = "消息 " + type + ";" + id + " 不在消息表中，请通知系统管理员。";
        return cp == "950" ? ToTraditional(t) : t;
    }
    if (cp == "437") return r.Rows[0][1].AsString();
    if (cp == "950") return ToTraditional(r.Rows[0][0].AsString());
    return r.Rows[0][0].AsString();
}

Variant THostApplication::GetSysInfo(const std::string& companyId) {
    std::string company = companyId.empty() ? fSettings.CompanyID : companyId;
    // An empty company id means the settings' company; rows come ordered by SEQ, then KEYNAME.
    auto r = Db(fSettings.DbName).Query("SELECT KEYNAME, VALUE FROM SYSINFO WHERE COMPANY = ?1 ORDER BY SEQ, KEYNAME", {company});
    int n = static_cast<int>(r.Rows.size());
    // A 2 × n array: At(0, i) is the i-th key and At(1, i) its value.
    Variant info = VarArrayCreate({0, 1, 0, n - 1}, varVariant);
    for (int i = 0; i < n; ++i) {
        info.At(0, i) = r.Rows[i][0];
        info.At(1, i) = r.Rows[i][1];
    }
    return info;
}

Variant THostApplication::GetCounter(const std::string& name, const Variant& params, const Variant& env) {
    std::string dbName = fSettings.DbName;
    // A second element in env names the database to use.
    if (env.IsArray() && env.ElementCount() > 1) dbName = Text(env[env.LowBound() + 1]);
    if (SameText(name, "SIMPLESQL")) {
        // Element 0 is the SQL text and element 1 an optional column name; each result row is
        // returned whole.
        if (!params.IsArray() || params.ElementCount() < 1)
            throw Exception("SIMPLESQL takes [SQL text, column name]");
        std::string sql = Text(params[params.LowBound()]);
        std::string column = params.ElementCount() > 1 ? Text(params[params.LowBound() + 1]) : std::string();
        auto rows = RunSimpleSql(Db(dbName).FileName(), sql, column);
        std::vector<Variant> out;
        for (auto& r : rows) out.push_back(RowVariant(r, 0));
        return VarArrayOf(out);
    }
    // TODAY answers the current date as YYYYMMDD.
    if (SameText(name, "TODAY")) {
        int y, m, d;
        DecodeDate(Date(), y, m, d);
        char b[16];
        std::snprintf(b, sizeof b, "%04d%02d%02d", y, m, d);
        return Variant(std::string(b));
    }
    throw Exception("The host's counter service has no function \"" + name + "\" (it knows SIMPLESQL and TODAY)");
}

bool THostApplication::Check(const std::string& lookupId, const std::string& subId, const std::string& dbName,
                             const Variant& keys, Variant& row, bool queryMode) {
    // Cleared first, so every false return leaves row empty.
    row = Variant();
    TCompanyDb& db = Db(dbName);
    std::optional<TLookupDef> def;
    // Query mode prefers a Q definition and falls back to C; plain checks use C only.
    if (queryMode) def = FindDef(db, lookupId, subId, "Q");
    if (!def) def = FindDef(db, lookupId, subId, "C");
    if (!def) return false;
    std::vector<std::string> k = KeyTexts(keys);
    // SCHEMES definitions need name, user and program keys and ask the application server instead
    // of running SQL.
    if (def->Source == "SCHEMES") {
        if (k.size() < 3) return false;
        auto found = FindScheme(k[0], k[1], k[2]);
        if (!found) return false;
        row = RowVariant(*found, 0);
        return true;
    }
    // Key texts become the SQL's positional parameters; only the first row is returned, cut to
    // ReturnCols (0 or negative keeps the whole row).
    auto r = db.Query(def->Sql, k);
    if (r.Rows.empty()) return false;
    row = RowVariant(r.Rows[0], static_cast<size_t>(std::max(0, def->ReturnCols)));
    return true;
}

Variant THostApplication::F2GetData(const Variant& request) {
    // Element 6 is the last one read, so seven elements are enough here.
    if (!request.IsArray() || request.ElementCount() < 7)
        throw Exception("F2GetData takes the 19-element lookup request; got " +
                        std::string(request.IsArray() ? std::to_string(request.ElementCount()) + " elements" : "no array"));
    // Offsets from the low bound: 0 lookup id, 1 sub id, 2 keys, 3 multi-select flag, 4 start
    // text, 6 database name.
    int lo = request.LowBound();
    std::string id = Text(request[lo]), sub = Text(request[lo + 1]);
    bool multi = request[lo + 3].AsBoolean();
    std::string text = Text(request[lo + 4]);
    std::string dbName = Text(request[lo + 6]);
    TCompanyDb& db = Db(dbName);
    auto def = FindDef(db, id, sub, "F");
    if (!def) throw Exception("No lookup window is defined for " + id + "/" + sub + " (LOOKUPDEF, mode F)");
    auto r = db.Query(def->Sql, KeyTexts(request[lo + 2]));
    TLookupRequest lr;
    lr.Caption = def->Caption;
    lr.Titles = Split(def->Titles, '|');
    lr.Rows = r.Rows;
    lr.SearchColumn = def->SearchCol;
    lr.Multi = multi;
    lr.StartText = text;
    auto chosen = ShowLookupWindow(lr);
    // A cancelled window answers an empty value.
    if (!chosen) return Variant();
    // Every caller reads the chosen rows as a list (the first row for a single choice).
    std::vector<Variant> rows;
    // Chosen indices point into r.Rows; each row is cut to ReturnCols.
    for (int i : *chosen) rows.push_back(RowVariant(r.Rows[static_cast<size_t>(i)], static_cast<size_t>(std::max(0, def->ReturnCols))));
    return VarArrayOf(rows);
}

std::string THostApplication::ShowInputDay(const Variant& request) {
    bool roc = false;
    std::string date;
    // Expects [ROC-year flag, date text]; any other request opens on today with plain years, and a
    // cancelled picker answers "".
    if (request.IsArray() && request.ElementCount() >= 2) {
        roc = request[request.LowBound()].AsBoolean();
        date = Text(request[request.LowBound() + 1]);
    }
    return ShowDatePicker(date, roc);
}

std::string THostApplication::GetPhrase(const std::string& userId, const std::string& dbName) {
    TCompanyDb& db = Db(dbName);
    // Runs the PHRASE/01 mode F definition with the user id as its only parameter and answers the
    // first column of the first chosen row; "" when there is no definition, the window is
    // cancelled or nothing is chosen.
    auto def = FindDef(db, "PHRASE", "01", "F");
    if (!def) return {};
    auto r = db.Query(def->Sql, {userId});
    TLookupRequest lr;
    lr.Caption = def->Caption;
    lr.Titles = Split(def->Titles, '|');
    lr.Rows = r.Rows;
    auto chosen = ShowLookupWindow(lr);
    if (!chosen || chosen->empty()) return {};
    return VarToStr(r.Rows[static_cast<size_t>((*chosen)[0])][0]);
}

void THostApplication::CallHelp(const Variant& request) {
    std::string prefix, topic;
    if (request.IsArray() && request.ElementCount() >= 1) {
        prefix = Text(request[request.LowBound()]);
        if (request.ElementCount() >= 2) topic = Text(request[request.LowBound() + 1]);
    }
    // Plain names only: a module cannot point the shell at any other file.
    auto plain = [](const std::string& s) {
        for (char c : s)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
        return true;
    };
    // Candidates are tried in order, e.g. prefix "AR" and topic "T1" give Help/AR/T1.html,
    // Help/AR/index.html, then Help/index.html; the first that exists is opened.
    fs::path help = fs::path(fSettings.InstallFolder) / "Help";
    std::vector<fs::path> candidates;
    // An empty prefix, or a prefix or topic with other characters, leaves only the general index.
    if (plain(prefix) && plain(topic) && !prefix.empty()) {
        if (!topic.empty()) candidates.push_back(help / prefix / (topic + ".html"));
        candidates.push_back(help / prefix / "index.html");
    }
    candidates.push_back(help / "index.html");
    for (auto& c : candidates)
        if (fs::exists(c)) {
            ShellExecute("open", c.string());
            return;
        }
    // Thrown when no candidate exists, naming the help folder searched.
    throw Exception("No help page is installed for " + prefix + " " + topic + " (looked in " + help.string() + ")");
}

std::string THostApplication::GetFileList(const Variant& request) {
    // The request may be an array, whose first element is used, or a single value.
    std::string name = request.IsArray() && request.ElementCount() > 0 ? Text(request[request.LowBound()]) : Text(request);
    name = fs::path(name).filename().string();  // a name, never a path
    if (name.empty()) return {};
    // Searched under S_PKG; not found or a failing stat answers "".
    std::string found = FindModuleFile((fs::path(fSettings.InstallFolder) / "S_PKG").string(), name);
    if (found.empty()) return {};
    struct stat st{};
    if (stat(found.c_str(), &st) != 0) return {};
    struct tm local{};
    // Local modification time as 14 digits, year through second.
    localtime_r(&st.st_mtime, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    // The download fetches "<folder of Path>/<name>.zip": the installation's web report service
    // publishes S_PKG under "<site>/Modules/" and answers such a name with the file zipped, so
    // the company's web report site (CMSMA/02) makes a path the download can use. Without a
    // site, the file's own path (a download then needs the archive beside it).
    std::string site;
    // The first column of the CMSMA/02 row gives the site; any exception from the lookup leaves
    // site empty, so the answer falls back to the file path.
    try {
        Variant row;
        if (Check("CMSMA", "02", fSettings.DbName, Variant(), row, false) && row.IsArray())
            site = Trim(Text(row[row.LowBound()]));
    } catch (const std::exception&) {
        site.clear();
    }
    while (!site.empty() && site.back() == '/') site.pop_back();
    const bool web = site.rfind("http://", 0) == 0 || site.rfind("https://", 0) == 0;
    const std::string path = web ? site + "/Modules/" + fs::path(found).filename().string() : found;
    return "<Modify>" + std::string(stamp) + "</Modify><Path>" + path + "</Path>";
}

}  // namespace host

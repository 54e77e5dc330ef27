/*
 * Provides the automation object whose ShowTree method lets the user pick a code from a tree built
 * from a company database. The constructor registers ShowTree under the dispatch name. ShowTree
 * reads the request array and locates the database through the install folder recorded in the
 * registry. It then reads the lookup definition, runs its stored query, and answers either the
 * chosen code or the unchanged start code.
 */
#include "client/codewin/CodeWin.h"

#include "client/host/CodeTree.h"
#include "client/host/CompanyDb.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/system/Registry.h"

using namespace plat;

namespace codewin {

namespace {

// Arrays, objects and null read as empty text; every other value goes through AsString.
std::string Text(const Variant& v) { return v.IsArray() || v.IsObject() || v.IsNull() ? std::string() : v.AsString(); }

std::string InstallFolder() {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    std::string folder;
    if (reg.OpenKeyReadOnly("Software\\QMB\\Orrery")) folder = reg.ReadString("ClientPath");
    if (folder.empty()) throw Exception("The client installation is not registered (Software\\QMB\\Orrery ClientPath)");
    return folder;
}

}  // namespace

TCodeWin::TCodeWin() : TDispatchObject("CodeWinC.Class1") {
    RegisterMethod("ShowTree", [this](TAutoArgs& a) { return ShowTree(a[0]); });
}

Variant TCodeWin::ShowTree(const Variant& request) {
    if (!request.IsArray() || request.ElementCount() < 5)
        throw Exception("ShowTree takes [lookup id, CompanyID, DbName, start code, [id, sub-id, keys], UserID]");
    // Indexes are offsets from the lower bound, so request arrays starting at 0 or 1 both work.
    int lo = request.LowBound();
    std::string dbName = Text(request[lo + 2]);
    std::string start = Trim(Text(request[lo + 3]));
    const Variant& def = request[lo + 4];
    // By default the lookup id comes from element 0 and the sub-id is 02. A definition array of
    // two or more elements replaces both, and its third element gives the query parameters.
    std::string id = Text(request[lo]), sub = "02";
    Variant keys;
    if (def.IsArray() && def.ElementCount() >= 2) {
        id = Text(def[def.LowBound()]);
        sub = Text(def[def.LowBound() + 1]);
        if (def.ElementCount() >= 3) keys = def[def.LowBound() + 2];
    }
    host::TCompanyDb db(host::TCompanyDb::FileFor(InstallFolder(), dbName));
    auto d = db.Query("SELECT CAPTION, SQLTEXT FROM LOOKUPDEF WHERE LOOKUPID = ?1 AND SUBID = ?2 AND MODE = 'F'", {id, sub});
    if (d.Rows.empty()) throw Exception("No code tree is defined for " + id + "/" + sub + " (LOOKUPDEF, mode F)");
    std::vector<std::string> keyTexts;
    if (keys.IsArray())
        for (int i = keys.LowBound(); i <= keys.HighBound(); ++i) keyTexts.push_back(Text(keys[i]));
    // The stored SQL text, the second column of the first definition row, runs with the key texts
    // as its positional parameters.
    auto rows = db.Query(d.Rows[0][1].AsString(), keyTexts);
    std::vector<host::TTreeCode> codes;
    for (auto& r : rows.Rows)
        codes.push_back({VarToStr(r[0]), r.size() > 1 ? VarToStr(r[1]) : std::string(), r.size() > 2 ? VarToStr(r[2]) : std::string()});
    auto chosen = host::ShowCodeTree(d.Rows[0][0].AsString(), codes, start);
    return Variant(chosen ? *chosen : start);
}

}  // namespace codewin

extern "C" __attribute__((visibility("default"))) plat::TAutoObject* CreateCodeWin() { return new codewin::TCodeWin(); }

#pragma once
// The host application object "VantorWorkCenter.Manager" and its three services, answered from
// the company database of the installation:
//   AppObject:   Com_Counter, Com_Validator, Com_F2Window, GetMessage, CallHelp, GetFileList
//   counter:     GetSysInfo(CompanyID), GetCounter(NAME, params, [CompanyID, DbName])
//   validator:   QueryData / CheckValue(lookup id, sub-id, DbName, keys, out row) -> Boolean
//   F2 window:   F2GetData(19-element request), ShowInputDay([roc, date8, DbName]), GetPhrase
// Lookups and checks are lookup definitions kept as data (LOOKUPDEF, docs/company-database.md);
// messages come from the message catalogue in the language of the configured interface code
// page; windows are model forms (real windows under Qt, driven by scripts when headless).
#include <map>
#include <memory>
#include <string>

#include "client/host/CompanyDb.h"
#include "platform/core/Automation.h"

namespace host {

struct THostSettings {
    std::string InstallFolder;   // the installation root (Data/, Help/, S_PKG/ below it)
    std::string CompanyID = "C01";
    std::string DbName = "DB1";  // the database GetSysInfo reads when a call names none
    std::string UICodePage;      // "936", "950", "437"; empty: the client configuration's
};

class THostApplication : public plat::TDispatchObject {
public:
    explicit THostApplication(THostSettings settings);

    const THostSettings& Settings() const { return fSettings; }
    // The service objects (the same object on every Com_... call).
    const plat::TAutoObjectPtr& Counter() const { return fCounter; }
    const plat::TAutoObjectPtr& Validator() const { return fValidator; }
    const plat::TAutoObjectPtr& F2Window() const { return fF2Window; }
    // "AppObject", "Counter", "Validator", "F2Window" for this object and its services, "" else.
    std::string ServiceName(const plat::TAutoObject* object) const;

    // The operations, callable directly (tests) as well as late-bound.
    std::string GetMessage(const std::string& type, const std::string& id);
    plat::Variant GetSysInfo(const std::string& companyId);
    plat::Variant GetCounter(const std::string& name, const plat::Variant& params, const plat::Variant& env);
    // Mode "C": CheckValue; QueryData looks for a "Q" definition first, then "C".
    bool Check(const std::string& lookupId, const std::string& subId, const std::string& dbName,
               const plat::Variant& keys, plat::Variant& row, bool queryMode);
    plat::Variant F2GetData(const plat::Variant& request);
    std::string ShowInputDay(const plat::Variant& request);
    std::string GetPhrase(const std::string& userId, const std::string& dbName);
    void CallHelp(const plat::Variant& request);
    std::string GetFileList(const plat::Variant& request);

    // The company database of a name (opened once, read-only).
    TCompanyDb& Db(const std::string& dbName);
    std::string UICodePage();

private:
    THostSettings fSettings;
    std::map<std::string, std::unique_ptr<TCompanyDb>> fDbs;
    plat::TAutoObjectPtr fCounter, fValidator, fF2Window;
};

// Key values as the module sends them (an array, one value, or empty) as texts.
std::vector<std::string> KeyTexts(const plat::Variant& keys);

}  // namespace host

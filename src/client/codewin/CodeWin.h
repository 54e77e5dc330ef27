#pragma once
// "CodeWinC.Class1": the code tree window of the client installation (CodeWinC.so, listed in
// Classes.ini). ShowTree([lookup id, CompanyID, DbName, start code, [id, sub-id, keys], UserID])
// shows the codes of the lookup definition (id, sub-id, mode F: rows [code, name, parent]) of
// the company database as a tree and answers the chosen code; cancelled, it answers the start
// code unchanged (so an edit that asked keeps its text).
#include "platform/core/Automation.h"

namespace codewin {

class TCodeWin : public plat::TDispatchObject {
public:
    TCodeWin();
    plat::Variant ShowTree(const plat::Variant& request);
};

}  // namespace codewin

extern "C" plat::TAutoObject* CreateCodeWin();

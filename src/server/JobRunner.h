#pragma once
// Runs a report's server module for one job run, in a process of its own
// (reportcounter-runjob): a module that crashes, hangs or leaks takes only that process with it,
// and the multi-threaded server never loads a module's code. Only modules installed in the
// installation's S_PKG/ folder are ever run: the job's server class "<NAME>.Class1" names
// S_PKG/<NAME>.so, and nothing else is looked at.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

namespace rcs {

// A job that cannot be run (no such module, a broken request, ...); the text says why.
class EJobRunError : public plat::Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EJobRunError"; }
};

// The installed module of a server class, or EJobRunError saying why there is none.
std::string ModuleForServerClass(const std::string& installDir, const std::string& serverClass);

struct TModuleRunResult {
    bool Ok = false;
    std::string Messages;  // what the module collected (GetMessages), and the failure when not Ok
};

// Runs `modulePath` with the job parameters through the runner program and waits for it at most
// `timeoutSec` seconds (then it is killed and the run fails). `keepAlive` is called about every
// second while waiting (the scheduler renews its lease there); an exception from it ends the run.
TModuleRunResult RunModule(const std::string& runnerProgram, const std::string& modulePath,
                           const plat::Variant& params, const std::string& workDir, int timeoutSec,
                           const std::function<void()>& keepAlive = {});

// The runner program beside the running executable, else in the installation's bin/.
std::string DefaultRunnerProgram(const std::string& installDir);

// Files below `folder` (relative to `base`), sorted; empty when the folder does not exist.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& base);

}  // namespace rcs

/*
 * Finds a job's report module, locates the runner program, runs the module in a child process and
 * lists the files the run wrote. ModuleForServerClass turns a server class into the path of an
 * installed module. RunModule writes the parameters as JSON into the work folder and spawns the
 * runner with the module, parameter-file and message-file paths. It polls the child until it
 * exits, passes the deadline or keepAlive throws, then returns the collected messages with any
 * failure appended. ListFiles then reports what stayed in the work folder.
 */
#include "server/JobRunner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"

extern char** environ;

using namespace plat;
namespace fs = std::filesystem;

namespace rcs {

// The suffix is compared with SameText, and the size test keeps a bare ".Class1" from yielding an
// empty name: "Sales.Class1" gives "Sales", while a class without the suffix gives "" and is
// refused below.
std::string ModuleForServerClass(const std::string& installDir, const std::string& serverClass) {
    const std::string suffix = ".Class1";
    const std::string name =
        serverClass.size() > suffix.size() && SameText(serverClass.substr(serverClass.size() - suffix.size()), suffix)
            ? serverClass.substr(0, serverClass.size() - suffix.size())
            : std::string();
    // A plain module name only: no folder, no dots, nothing a path could be made of.
    const bool plain = !name.empty() && name.size() <= 64 &&
                       std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
    // Up to 64 letters, digits or underscores: no "/", "." or ".." can get through, so the path
    // built below stays inside S_PKG/.
    if (!plain)
        throw EJobRunError("the job names the server class \"" + serverClass +
                           "\", which is not a report module's class \"<module>.Class1\"");
    std::string base = installDir;
    // Adds the separator only when it is missing, so "/opt/rc" and "/opt/rc/" give the same path.
    if (!base.empty() && base.back() != '/') base += '/';
    const std::string path = base + "S_PKG/" + name + ".so";
    struct stat st{};
    // stat follows symbolic links; a folder or a missing file is refused, and the message names
    // the file the installation should have.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EJobRunError("no report module is installed for the server class \"" + serverClass + "\" (expected " +
                           "S_PKG/" + name + ".so in the server installation)");
    return path;
}

// When /proc/self/exe cannot be read or has no runner beside it, the bin/ path is returned without
// checking that it exists; a missing runner then shows up as the posix_spawn error in RunModule.
std::string DefaultRunnerProgram(const std::string& installDir) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = self.parent_path() / "reportcounter-runjob";
        if (fs::exists(beside, ec)) return beside.string();
    }
    std::string base = installDir;
    if (!base.empty() && base.back() != '/') base += '/';
    return base + "bin/reportcounter-runjob";
}

// An error stops the walk and keeps what was found so far. The list uses '/' separators and is
// sorted, so the same output always reads the same way.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& base) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) out.push_back(fs::relative(it->path(), base, ec).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

TModuleRunResult RunModule(const std::string& runner, const std::string& modulePath, const Variant& params,
                           const std::string& workDir, int timeoutSec, const std::function<void()>& keepAlive) {
    TModuleRunResult result;
    // This is the throwing overload: a folder that cannot be made raises
    // std::filesystem::filesystem_error, not EJobRunError.
    fs::create_directories(workDir);
    const std::string paramsFile = workDir + "/.params.json";
    const std::string messagesFile = workDir + "/.messages.txt";
    {
        // The block closes the stream, so the parameters are flushed to disk before the child
        // reads them.
        std::ofstream out(paramsFile, std::ios::binary | std::ios::trunc);
        out << VariantToJson(params);
        if (!out) throw EJobRunError("cannot write the job parameters to " + paramsFile);
    }
    // argv points into these strings, so args must outlive the spawn.
    std::vector<std::string> args{runner, "--module", modulePath, "--params", paramsFile, "--messages", messagesFile};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn: safe from a multi-threaded process (no code of ours runs in the child).
    const int rc = ::posix_spawn(&pid, runner.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns the error number itself rather than setting errno, hence strerror(rc).
    if (rc != 0)
        throw EJobRunError("cannot start the job runner " + runner + ": " + std::strerror(rc) +
                           "; check that the server installation is complete");
    int status = 0;
    // A steady clock, so changing the wall clock neither shortens nor stretches the timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
    auto lastKeep = std::chrono::steady_clock::now();
    std::string failure;
    for (;;) {
        // WNOHANG returns 0 while the child still runs, so the deadline and keepAlive are checked
        // every 10 ms.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        // EINTR is simply retried on the next round.
        if (done < 0 && errno != EINTR) {
            failure = std::string("waiting for the job runner failed: ") + std::strerror(errno);
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        // The blocking waitpid after the kill reaps the child so no zombie is left; the kill
        // signal it records is not reported because failure is already set.
        if (now >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            failure = "the run took longer than " + std::to_string(timeoutSec) + " s and was stopped";
            break;
        }
        // Called at most once a second, the first time about a second after the spawn.
        if (keepAlive && now - lastKeep >= std::chrono::seconds(1)) {
            lastKeep = now;
            try {
                keepAlive();
            } catch (const std::exception& e) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                failure = e.what();
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    {
        // Read on every outcome, killed runs included; a missing file gives an empty string.
        std::ifstream in(messagesFile, std::ios::binary);
        result.Messages.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::error_code ec;
    // Only the two control files are removed (errors ignored); the module's output stays in
    // workDir for ListFiles.
    fs::remove(paramsFile, ec);
    fs::remove(messagesFile, ec);
    if (failure.empty()) {
        // Only a normal exit with status 0 is success; exit status 3, for example, becomes "the
        // report module failed (exit status 3)".
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            result.Ok = true;
            return result;
        }
        failure = WIFSIGNALED(status) ? "the report module crashed (signal " + std::to_string(WTERMSIG(status)) + ")"
                                      : "the report module failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    }
    // The module's own messages come first and the reason last, after a newline.
    result.Messages = result.Messages.empty() ? failure : result.Messages + "\n" + failure;
    return result;
}

}  // namespace rcs

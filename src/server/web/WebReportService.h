#pragma once
// The web report service of an installation: a small HTTP server (loopback by default) that
//   - shows produced reports: <site>/Server/ReportView.aspx with the parameters the report option
//     form puts into the viewer's address (ReportViewUrl.h) answers the report's web page
//     (Report/<user>/<report number>.web.html, else its report file);
//   - publishes the server-side module files for the new-file download: <site>/Modules/<name>
//     answers the file <name> below the published folder (S_PKG), names matched ignoring case,
//     and <name>.zip, when no such file exists, a zip archive holding just <name>.
// Paths are matched ignoring case (the download asks in lower case); the viewer page and the
// modules are also served without the site prefix. Nothing outside the report folder and the
// published folder is ever served. Configuration: OrreryS.ini, section [WebReport]:
//   Enabled  "N" keeps the service off (default on)
//   Listen   HOST:PORT (default 127.0.0.1:2280; port 0 = a free port)
//   Site     the path the site lives under (default /WebReport)
//   ModuleFolder  the published folder (default S_PKG; relative to the installation, or absolute)
//   Threads  requests served at once (default 4)
//   InProcess  "Y": an application server running inside a client's process (the embedded
//            default, address 127.0.0.1) serves it too, while that process runs (default N: a
//            client process opens no listening port unless the installation asks for it)
// docs/report-module.md describes the whole service.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace xqweb {

struct TWebReportSettings {
    std::string InstallDir;  // with a trailing '/'
    bool Enabled = true;
    std::string Host = "127.0.0.1";
    uint16_t Port = 2280;
    std::string Site = "/WebReport";
    std::string ModuleFolder;  // absolute, with a trailing '/'
    int Threads = 4;
    bool InProcess = false;

    // Reads [WebReport] of <dir>/OrreryS.ini (defaults above when the file or a key is missing).
    // Raises plat::Exception for a Listen value that is no HOST:PORT.
    static TWebReportSettings FromInstallation(const std::string& dir);
};

class TWebReportService {
public:
    using TLog = std::function<void(const std::string&)>;
    explicit TWebReportService(TWebReportSettings settings, TLog log = {});
    ~TWebReportService();  // stops
    TWebReportService(const TWebReportService&) = delete;
    TWebReportService& operator=(const TWebReportService&) = delete;

    // Binds the address and serves on threads of its own. Raises plat::Exception when the
    // address cannot be had (port taken, unknown host).
    void Start();
    // Stops accepting, waits for the requests being served. Safe to call twice.
    void Stop();
    bool Running() const;
    uint16_t Port() const;        // the bound port (after Start)
    std::string BaseUrl() const;  // "http://HOST:PORT" + site

private:
    struct TImpl;
    std::unique_ptr<TImpl> fImpl;
};

// What a server starts at its start: the service of the installation unless [WebReport] says
// Enabled=N; nullptr when off or when it could not start (the reason goes to `log`: a daemon
// keeps serving its clients without the web service).
// With `inProcess` (a server inside a client's process) only when [WebReport] InProcess=Y as well.
std::unique_ptr<TWebReportService> StartWebReportService(const std::string& installDir, TWebReportService::TLog log,
                                                         bool inProcess = false);

}  // namespace xqweb

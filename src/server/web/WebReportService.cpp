/*
 * Runs the installation's web report service on cpp-httplib. TWebReportSettings::FromInstallation
 * reads [WebReport] of OrreryS.ini; TWebReportService binds the address and serves on a thread of
 * its own. Every GET goes through TImpl::Handle, which strips the site prefix and dispatches to
 * View or Module. View parses the viewer's query and answers the report's web page or report file.
 * Module resolves a name below the published folder with FindPublished, optionally zipping the
 * file in memory. Start must precede Stop, Port and BaseUrl for them to mean anything; the
 * destructor stops the server.
 */
#include "server/web/WebReportService.h"

#include <httplib.h>
#include <sys/stat.h>
#include <zip.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "client/callwebservice/XmlText.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/net/RpcSocket.h"
#include "platform/system/IniFiles.h"
#include "server/web/ReportViewUrl.h"
#include "server/xqtr37s/ReportFiles.h"

namespace fs = std::filesystem;

namespace xqweb {

namespace {

// Published module files are small; anything larger is refused rather than read into memory.
constexpr uintmax_t MaxPublishedFile = 256u * 1024 * 1024;

// Only ASCII letters change, so names with non-ASCII letters in other cases do not match.
std::string Lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// An empty folder stays empty rather than becoming "/".
std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// A configured folder: "\" read as "/", absolute when it starts with "/" (not "\"), otherwise
// below the installation.
std::string ConfiguredFolder(const std::string& install, std::string value) {
    // The absolute test runs before "\" is turned into "/", so "\S_PKG" counts as relative. With
    // install "/opt/i/" it becomes "/S_PKG", loses its leading "/", and yields "/opt/i/S_PKG/".
    const bool absolute = !value.empty() && value[0] == '/';
    for (auto& c : value)
        if (c == '\\') c = '/';
    if (absolute) return WithSlash(value);
    while (!value.empty() && value[0] == '/') value.erase(0, 1);
    return WithSlash(install + value);
}

// Returns false when the file cannot be opened; otherwise true when the stream ends in a good or
// end-of-file state.
bool ReadWhole(const std::string& file, std::string& data) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    data = s.str();
    return static_cast<bool>(in) || in.eof();
}

// Formats a Last-Modified value in UTC, for example "Tue, 05 Mar 2024 10:00:00 GMT".
std::string HttpDate(std::time_t t) {
    std::tm g{};
    gmtime_r(&t, &g);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &g);
    return buf;
}

// `relative` (components separated by "/") below `folder`, each component matched exactly, else
// ignoring case; "" when missing or when it would leave the folder (".." components, links).
std::string FindPublished(const std::string& folder, const std::string& relative) {
    // The root is resolved through links, so the prefix check at the end compares two resolved
    // paths.
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return {};
    fs::path at = root;
    std::stringstream parts(relative);
    std::string part;
    bool any = false;
    // A leading "/" or a "//" produces an empty part and is refused, as are "." and ".." parts.
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos ||
            part.find('\0') != std::string::npos)
            return {};
        fs::path next = at / part;
        // symlink_status lets an exact-named link count as found; where it points is checked by
        // canonical below.
        if (!fs::exists(fs::symlink_status(next, ec))) {
            const std::string want = Lower(part);
            next.clear();
            // Falls back to the first entry, in directory iteration order, whose lowercased name
            // matches. If `at` is no directory, the iterator sets ec and yields nothing.
            for (const auto& e : fs::directory_iterator(at, ec))
                if (Lower(e.path().filename().string()) == want) {
                    next = e.path();
                    break;
                }
            if (next.empty()) return {};
        }
        at = next;
        any = true;
    }
    if (!any) return {};
    const fs::path real = fs::canonical(at, ec);
    if (ec || !fs::is_regular_file(real, ec)) return {};
    const std::string r = real.string(), base = root.string() + "/";
    // The trailing "/" on base keeps a sibling such as "/root2/x" from passing as below "/root".
    if (r.compare(0, base.size(), base) != 0) return {};  // a link out of the published folder
    return r;
}

// A zip archive (in memory) holding `file` under `entryName`.
bool ZipOneFile(const std::string& file, const std::string& entryName, std::string& out) {
    zip_error_t error;
    zip_error_init(&error);
    // zip_source_keep holds an extra reference, so the buffer survives zip_close, which releases
    // the archive's source. It is then reopened to read the finished archive back.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) return false;
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    bool ok = false;
    if (archive) {
        zip_source_t* content = zip_source_file(archive, file.c_str(), 0, -1);
        ok = content && zip_file_add(archive, entryName.c_str(), content, ZIP_FL_ENC_UTF_8) >= 0;
        // zip_file_add takes ownership of the source only on success, so the content is freed here
        // on failure.
        if (content && !ok) zip_source_free(content);
        if (ok) ok = zip_close(archive) == 0;
        else zip_discard(archive);
    }
    if (ok && zip_source_open(buffer) == 0) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            out.resize(static_cast<size_t>(st.size));
            ok = zip_source_read(buffer, out.data(), st.size) == static_cast<zip_int64_t>(st.size);
        } else {
            ok = false;
        }
        zip_source_close(buffer);
    } else {
        ok = false;
    }
    // Drops the reference taken by zip_source_keep.
    zip_source_free(buffer);
    zip_error_fini(&error);
    return ok;
}

// Title and text are XML-escaped, so names taken from the request cannot inject markup.
void Page(httplib::Response& res, int status, const std::string& title, const std::string& text, bool english) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content("<!DOCTYPE html>\n<html lang=\"" + std::string(english ? "en" : "zh-CN") +
                        "\"><head><meta charset=\"utf-8\"><title>" + xqxml::Escape(title) + "</title></head><body><h1>" +
                        xqxml::Escape(title) + "</h1><p>" + xqxml::Escape(text) + "</p></body></html>\n",
                    "text/html; charset=utf-8");
}

}  // namespace

TWebReportSettings TWebReportSettings::FromInstallation(const std::string& dir) {
    TWebReportSettings s;
    s.InstallDir = WithSlash(dir);
    plat::TMemIniFile ini(s.InstallDir + "OrreryS.ini");
    // Any value other than "N" (ignoring case and blanks) leaves the service on; InProcess below
    // is on only for "Y".
    s.Enabled = !plat::SameText(plat::Trim(ini.ReadString("WebReport", "Enabled", "Y")), "N");
    const std::string listen = plat::Trim(ini.ReadString("WebReport", "Listen", "127.0.0.1:2280"));
    try {
        plat::RpcParseEndpoint(listen, s.Host, s.Port);
    } catch (const std::exception& e) {
        throw plat::Exception("OrreryS.ini [WebReport] Listen=" + listen + ": " + e.what());
    }
    // The site is normalized to one leading "/" and no trailing "/". For example, "WebReport\"
    // becomes "/WebReport", and "/" becomes "", which serves from the root.
    std::string site = plat::Trim(ini.ReadString("WebReport", "Site", "/WebReport"));
    for (auto& c : site)
        if (c == '\\') c = '/';
    if (!site.empty() && site[0] != '/') site.insert(0, "/");
    while (!site.empty() && site.back() == '/') site.pop_back();
    s.Site = site;
    s.ModuleFolder = ConfiguredFolder(s.InstallDir, plat::Trim(ini.ReadString("WebReport", "ModuleFolder", "S_PKG")));
    s.Threads = std::clamp(ini.ReadInteger("WebReport", "Threads", 4), 1, 64);
    s.InProcess = plat::SameText(plat::Trim(ini.ReadString("WebReport", "InProcess", "N")), "Y");
    return s;
}

struct TWebReportService::TImpl {
    TWebReportSettings Settings;
    TLog Log;
    httplib::Server Server;
    std::thread Thread;
    uint16_t BoundPort = 0;

    void Note(const std::string& line) const {
        if (Log) Log("web report service: " + line);
    }

    // The prefix is stripped only when the path equals the site or continues with "/".
    // "/webreport/Modules/a.dll" becomes "/Modules/a.dll", while "/WebReportX/a" stays whole and
    // gets 404. rel keeps the request's case for the module name.
    void Handle(const httplib::Request& req, httplib::Response& res) {
        const std::string path = req.path;
        const std::string lower = Lower(path);
        std::string rel = path;
        const std::string site = Lower(Settings.Site);
        if (!site.empty() && (lower == site || lower.compare(0, site.size() + 1, site + "/") == 0))
            rel = path.substr(site.size());
        const std::string relLower = Lower(rel);
        if (relLower == "/server/reportview.aspx") return View(req, res);
        if (relLower.compare(0, 9, "/modules/") == 0) return Module(rel.substr(9), res);
        Page(res, 404, "Not found", "This web report service answers " + Settings.Site +
                                        "/Server/ReportView.aspx and the module files below " + Settings.Site +
                                        "/Modules/.",
             true);
    }

    // The raw target is parsed instead of req.params, because values may hold an unescaped "&"
    // that key-by-key splitting must see.
    void View(const httplib::Request& req, httplib::Response& res) {
        const size_t q = req.target.find('?');
        const TReportView v = ParseReportView(q == std::string::npos ? std::string() : req.target.substr(q + 1));
        const bool en = v.English();
        // ReportNumber is empty whenever MainTable did not split, so this also catches a wrong
        // ReportID, ExtName or MainTable.
        if (v.UserID.empty() || v.ReportNumber.empty()) {
            Page(res, 400, en ? "Not a report address" : "报表地址不完整",
                 en ? "The address names no report: it needs UserID, ReportID, ExtName and MainTable as the report "
                      "option form builds them. Open the report again from its option form (web report)."
                    : "地址中缺少 UserID、ReportID、ExtName 或 MainTable，无法确定报表。请从报表选项窗口重新开启web报表。",
                 en);
            return;
        }
        const xqr::TReportFiles files = xqr::ReportFilesFor(Settings.InstallDir, v.UserID, v.ReportNumber);
        std::error_code ec;
        // The web page is preferred; the report file is the fallback.
        const std::string file = fs::is_regular_file(files.WebPage, ec)      ? files.WebPage
                                 : fs::is_regular_file(files.ReportFile, ec) ? files.ReportFile
                                                                             : std::string();
        std::string data;
        if (file.empty() || !ReadWhole(file, data)) {
            Page(res, 404, en ? "Report not found" : "找不到报表",
                 en ? "Report " + v.ReportNumber + " of user " + v.UserID +
                          " has not been produced (yet). Wait until its job has run, or run the report again."
                    : "用户 " + v.UserID + " 的报表 " + v.ReportNumber + " 尚未生成。请等作业执行完毕，或重新执行报表。",
                 en);
            return;
        }
        res.status = 200;
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Content-Type-Options", "nosniff");
        // The produced page is served as is, but may run no script and load nothing except inline
        // styles and data: images.
        res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; img-src data:");
        res.set_content(std::move(data), "text/html; charset=utf-8");
    }

    void Module(const std::string& name, httplib::Response& res) {
        std::string file = FindPublished(Settings.ModuleFolder, name);
        std::string entry;
        // Asking for "tool.dll.zip" when only "tool.dll" exists yields an archive whose entry is
        // named as the file on disk.
        const bool zipAsked = Lower(name).size() > 4 && Lower(name).compare(name.size() - 4, 4, ".zip") == 0;
        if (file.empty() && zipAsked) {
            file = FindPublished(Settings.ModuleFolder, name.substr(0, name.size() - 4));
            entry = fs::path(file).filename().string();
        }
        std::error_code ec;
        // An unreadable size sets ec and is answered like a missing file.
        if (file.empty() || fs::file_size(file, ec) > MaxPublishedFile || ec) {
            Page(res, 404, "Not found", "No module file " + name + " is published here.", true);
            return;
        }
        std::string data;
        const bool ok = entry.empty() ? ReadWhole(file, data) : ZipOneFile(file, entry, data);
        if (!ok) {
            Note("cannot read the published file " + file);
            Page(res, 500, "Cannot read", "The module file " + name + " cannot be read; see the server log.", true);
            return;
        }
        struct stat st{};
        // For a zip, this is the modification time of the zipped file.
        if (::stat(file.c_str(), &st) == 0) res.set_header("Last-Modified", HttpDate(st.st_mtime));
        res.status = 200;
        // A name ending in ".zip" is sent as application/zip even when that file exists and is
        // served as is.
        res.set_content(std::move(data), entry.empty() && !zipAsked ? "application/octet-stream" : "application/zip");
    }
};

TWebReportService::TWebReportService(TWebReportSettings settings, TLog log) : fImpl(std::make_unique<TImpl>()) {
    fImpl->Settings = std::move(settings);
    fImpl->Settings.InstallDir = WithSlash(fImpl->Settings.InstallDir);
    // Defaults the folder when settings were built by hand rather than by FromInstallation.
    if (fImpl->Settings.ModuleFolder.empty()) fImpl->Settings.ModuleFolder = fImpl->Settings.InstallDir + "S_PKG/";
    fImpl->Log = std::move(log);
}

TWebReportService::~TWebReportService() { Stop(); }

void TWebReportService::Start() {
    // A second Start while the server thread exists does nothing.
    if (fImpl->Thread.joinable()) return;
    auto& svr = fImpl->Server;
    const int threads = fImpl->Settings.Threads;
    svr.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    svr.set_read_timeout(10, 0);
    svr.set_write_timeout(30, 0);
    svr.set_keep_alive_timeout(5);
    svr.set_keep_alive_max_count(100);
    svr.set_payload_max_length(64 * 1024);
    // Address reuse after a restart, but never a second server sharing the port (the library's
    // default also sets SO_REUSEPORT, which would let two installations answer on one port).
    svr.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Only GET is routed, with every path matched. An exception from a handler becomes a 500 page
    // and a log line instead of leaving the request unanswered.
    svr.Get(R"(.*)", [this](const httplib::Request& req, httplib::Response& res) {
        try {
            fImpl->Handle(req, res);
        } catch (const std::exception& e) {
            fImpl->Note(std::string("request failed: ") + e.what());
            Page(res, 500, "Error", "The request could not be answered; see the server log.", true);
        }
    });
    const auto& s = fImpl->Settings;
    int port = s.Port;
    // Port 0 lets the library pick a free port and return it. Either failure leaves port at 0 or
    // below.
    if (s.Port == 0) port = svr.bind_to_any_port(s.Host);
    else if (!svr.bind_to_port(s.Host, s.Port)) port = -1;
    if (port <= 0)
        throw plat::Exception("The web report service cannot listen on " + s.Host + ":" + std::to_string(s.Port) +
                              " (taken by another program, or not an address of this machine). Change [WebReport] "
                              "Listen in OrreryS.ini, or stop the other program.");
    fImpl->BoundPort = static_cast<uint16_t>(port);
    // listen_after_bind blocks on this thread until Stop calls stop().
    fImpl->Thread = std::thread([this] { fImpl->Server.listen_after_bind(); });
    // Stop only works once the server runs: wait for that here.
    for (int i = 0; i < 500 && !svr.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    fImpl->Note("serving " + BaseUrl());
}

void TWebReportService::Stop() {
    // After the join the thread is no longer joinable, so a later call, including the one from the
    // destructor, returns here.
    if (!fImpl || !fImpl->Thread.joinable()) return;
    fImpl->Server.stop();
    fImpl->Thread.join();
}

bool TWebReportService::Running() const { return fImpl->Thread.joinable() && fImpl->Server.is_running(); }

uint16_t TWebReportService::Port() const { return fImpl->BoundPort; }

std::string TWebReportService::BaseUrl() const {
    const std::string& host = fImpl->Settings.Host;
    const bool v6 = host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(fImpl->BoundPort) + fImpl->Settings.Site;
}

std::unique_ptr<TWebReportService> StartWebReportService(const std::string& installDir, TWebReportService::TLog log,
                                                         bool inProcess) {
    // Both a bad Listen value and a failed bind end in the catch, so the caller gets nullptr and a
    // log line instead of an exception.
    try {
        TWebReportSettings settings = TWebReportSettings::FromInstallation(installDir);
        if (!settings.Enabled || (inProcess && !settings.InProcess)) return nullptr;
        auto service = std::make_unique<TWebReportService>(std::move(settings), log);
        service->Start();
        return service;
    } catch (const std::exception& e) {
        if (log) log(std::string("web report service not started: ") + e.what());
        return nullptr;
    }
}

}  // namespace xqweb

/*
 * Launches a desktop web browser for an automation object that scripts drive like a browser
 * application. Property writes fill a window description, and Navigate records the address; a
 * browser process starts once an address is pending and the object is visible. FindBrowser picks
 * the program, BrowserArguments turns the window description into a command line, and
 * PrepareFirefoxProfile supplies a private profile for a barless Firefox window. Launch joins
 * these pieces and hands the command to the platform shell, raising an automation error when no
 * browser exists or the start fails.
 */
#include "client/browser/WebBrowser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/Exceptions.h"
#include "platform/net/HttpRequest.h"
#include "platform/system/Shell.h"
#include "platform/system/SysInfo.h"

using namespace plat;

namespace xqbrowser {

namespace {

// True only for an existing regular file the current user may execute. A folder with execute
// permission does not count, so a PATH folder plus an empty name never matches.
bool Executable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A program name or path -> its full path on the PATH ("" when not found).
std::string Resolve(const std::string& command) {
    // A name with a slash is checked as is, with relative names taken from the working folder.
    // Only bare names are searched on PATH, in PATH order. Empty PATH entries are skipped rather
    // than meaning the working folder.
    if (command.find('/') != std::string::npos) return Executable(command) ? command : "";
    const char* path = std::getenv("PATH");
    std::stringstream ss(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(ss, dir, ':');)
        if (!dir.empty() && Executable(dir + "/" + command)) return dir + "/" + command;
    return "";
}

TBrowserKind KindOf(const std::string& path) {
    // Only the last path component is used. Without a slash find_last_of gives npos, and npos + 1
    // wraps to 0, so a bare name is taken whole.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return name.find("firefox") != std::string::npos ? TBrowserKind::Firefox : TBrowserKind::Chromium;
}

// Firefox hides its bars only through the profile's style sheet.
const char* const kUserChrome =
    "#toolbar-menubar, #TabsToolbar, #nav-bar, #PersonalToolbar { visibility: collapse !important; }\n";
const char* const kUserJs =
    "user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", true);\n"
    "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n";

}  // namespace

bool FindBrowser(TBrowserProgram& program) {
    // A set XQ_BROWSER is final: when it does not resolve, the list below is not tried. The kind
    // comes from the name as given, not from the resolved path. An empty value resolves to
    // nothing.
    if (const char* chosen = std::getenv("XQ_BROWSER")) {
        program.Path = Resolve(chosen);
        program.Kind = KindOf(chosen);
        return !program.Path.empty();
    }
    for (const char* name : {"chromium", "chromium-browser", "google-chrome", "google-chrome-stable", "firefox",
                             "firefox-esr"}) {
        program.Path = Resolve(name);
        if (!program.Path.empty()) {
            program.Kind = KindOf(name);
            return true;
        }
    }
    return false;
}

std::vector<std::string> BrowserArguments(TBrowserKind kind, const std::string& url, const TBrowserWindow& window,
                                          const std::string& profileDir) {
    // The command line is split at blanks on the way: the address goes as it goes on the wire.
    const std::string address = EscapeUrlForRequest(url);
    const std::string width = std::to_string(window.Width), height = std::to_string(window.Height);
    // For the default window with its bars shown this gives --window-position=0,0,
    // --window-size=1024,720, --new-window and the address. Only when all three bars are hidden
    // does the address go into --app instead.
    if (kind == TBrowserKind::Chromium) {
        std::vector<std::string> args = {
            "--window-position=" + std::to_string(window.Left) + "," + std::to_string(window.Top),
            "--window-size=" + width + "," + height};
        if (window.Bars()) {
            args.push_back("--new-window");
            args.push_back(address);
        } else {
            args.push_back("--app=" + address);  // an application window has no menu, address or tool bar
        }
        return args;
    }
    std::vector<std::string> args;
    // Firefox gets no position argument. The private profile is passed only when every bar is
    // hidden and a folder was prepared; otherwise the user's own profile opens the window.
    if (!window.Bars() && !profileDir.empty()) args = {"--profile", profileDir};
    args.insert(args.end(), {"--width", width, "--height", height, "--new-window", address});
    return args;
}

std::string PrepareFirefoxProfile() {
    std::string dir = GetTempPath();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // The folder name carries the user id, so users sharing the temporary folder do not share a
    // profile. mkdir results are ignored, so an existing folder is reused and both files are
    // rewritten on every call.
    dir += "xq-webreport-firefox-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    ::mkdir((dir + "/chrome").c_str(), 0700);
    std::ofstream(dir + "/user.js") << kUserJs;
    std::ofstream(dir + "/chrome/userChrome.css") << kUserChrome;
    return dir;
}

TWebBrowserApplication::TWebBrowserApplication() : TDispatchObject("InternetExplorer.Application") {
    // Binds one property name to one TBrowserWindow field through a pointer to member, so its
    // getter and setter work on that field of fWindow.
    auto intProperty = [this](const char* name, int TBrowserWindow::*field) {
        RegisterProperty(name, [this, field] { return Variant(int32_t(fWindow.*field)); },
                         [this, field](const Variant& v) { fWindow.*field = v.AsInteger(); });
    };
    auto barProperty = [this](const char* name, bool TBrowserWindow::*field) {
        RegisterProperty(name, [this, field] { return Variant(fWindow.*field); },
                         [this, field](const Variant& v) { fWindow.*field = v.AsBoolean(); });
    };
    intProperty("Left", &TBrowserWindow::Left);
    intProperty("Top", &TBrowserWindow::Top);
    intProperty("Width", &TBrowserWindow::Width);
    intProperty("Height", &TBrowserWindow::Height);
    barProperty("MenuBar", &TBrowserWindow::MenuBar);
    barProperty("AddressBar", &TBrowserWindow::AddressBar);
    barProperty("ToolBar", &TBrowserWindow::ToolBar);
    RegisterProperty("StatusBar", [this] { return Variant(fStatusBar); },
                     [this](const Variant& v) { fStatusBar = v.AsBoolean(); });
    RegisterProperty("Visible", [this] { return Variant(fVisible); },
                     [this](const Variant& v) {
                         fVisible = v.AsBoolean();
                         // Setting Visible to true runs a Navigate that came while the object was
                         // hidden. Setting it to false leaves an already started browser alone.
                         if (fVisible && fPending) Launch();
                     });
    RegisterProperty("LocationURL", [this] { return Variant(fUrl); });
    RegisterMethod("Navigate", [this](TAutoArgs& a) {
        fUrl = a[0].AsString();
        fPending = true;
        if (fVisible) Launch();
        return Variant();
    });
    RegisterMethod("Quit", [this](TAutoArgs&) {
        fPending = false;  // the started browser is the user's now
        return Variant();
    });
}

void TWebBrowserApplication::Launch() {
    // Cleared before anything can throw, so a failed launch is not retried by the next Visible
    // write. Only a new Navigate arms it again.
    fPending = false;
    TBrowserProgram program;
    if (!FindBrowser(program))
        throw EOleError("No web browser was found to open \"" + fUrl +
                        "\": install chromium or firefox, or name a browser in XQ_BROWSER");
    const std::string profile =
        program.Kind == TBrowserKind::Firefox && !fWindow.Bars() ? PrepareFirefoxProfile() : std::string();
    std::string parameters;
    for (const std::string& a : BrowserArguments(program.Kind, fUrl, fWindow, profile))
        parameters += (parameters.empty() ? "" : " ") + a;
    const int rc = ShellExecute("open", program.Path, parameters, "", SW_SHOWNORMAL);
    // Results of 32 or less from ShellExecute count as failure and are reported with their code.
    if (rc <= 32)
        throw EOleError("The web browser " + program.Path + " could not be started for \"" + fUrl + "\" (code " +
                        std::to_string(rc) + ")");
}

}  // namespace xqbrowser

// The class file names this entry for "InternetExplorer.Application".
extern "C" __attribute__((visibility("default"))) plat::TAutoObject* CreateWebBrowser() {
    return new xqbrowser::TWebBrowserApplication();
}

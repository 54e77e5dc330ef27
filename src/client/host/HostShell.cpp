/*
 * Runs one report program's option module inside the host. RunHost settles the installation and
 * points the registry environment at it, reads the script and the Initialize parameters, and
 * chooses headless or real windows. It records the module's calls on host services, the
 * application server and other objects in a transcript, then loads the module and drives its
 * controller through Initialize, ShowModal and FreeForm. A TScriptRunner, fed by the headless
 * modal driver or by a self-rescheduling Qt timer, runs the script while forms are shown.
 * Afterwards it follows submitted jobs and user messages, prints the results and writes the
 * transcript; recorded failures decide the exit status.
 */
#include "client/host/HostShell.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "client/host/CompanyDb.h"
#include "client/host/HostApp.h"
#include "client/host/HostScript.h"
#include "client/host/JobWatch.h"
#include "client/host/Transcript.h"
#include "controller/DLLBaseCtrller.h"
#include "environment/OrreryINI.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"
#include "platform/widgets/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/classes/Messages.h"
#include "platform/forms/Presentation.h"
#include "platform/headless/HeadlessWidgetSet.h"
#include "platform/system/Library.h"
#include "platform/system/Registry.h"
#include "platform/system/Shell.h"
#include "platform/system/SysInfo.h"

using namespace plat;
namespace fs = std::filesystem;

namespace host {

namespace {

// The class name the invoke observer compares, ignoring case, against each called object's class
// to tell the application server's calls from other objects' calls; only those calls mark the
// server as used and can yield submitted jobs.
const char* const ServerClass = "ReportCounterS.dmReportCounter";

// Lower-cases byte by byte; the cast to unsigned char keeps bytes above 127 valid arguments for
// tolower. Used for case-insensitive section and key matching.
std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The folder of the running program's installation (bin/..).
fs::path ExecutableInstallation() {
    // /proc/self/exe links to the running program, e.g. /opt/x/bin/erp-host gives /opt/x; if the
    // link cannot be read, the current folder is used instead.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path().parent_path();
}

// A registry file naming `install` as the client and server installation, built from the
// installation's own registry.ini (its other keys kept), so a copied installation never sends
// the module back to the folder it was copied from.
std::string WriteRegistryFor(const fs::path& install) {
    // The source is copied line by line. The current section is the lowered text of the last "["
    // line. Inside the matching section, existing ClientPath and ServerPath lines are dropped and
    // new ones are written right after its header. A missing registry.ini reads as empty, so only
    // the appended section below is written.
    std::string text;
    std::ifstream in(install / "registry.ini");
    std::string line;
    std::string section;
    bool wroteOrrery = false;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (!t.empty() && t[0] == '[') section = Lower(t);
        // Both spellings of the root key name the same section.
        bool orrery = section == "[hkey_local_machine\\software\\qmb\\orrery]" || section == "[hklm\\software\\qmb\\orrery]";
        // For a line without '=', find gives npos and substr keeps the whole line; the key is then
        // ignored because the test below also needs an '='.
        std::string key = Lower(Trim(t.substr(0, t.find('='))));
        if (orrery && t.find('=') != std::string::npos && (key == "clientpath" || key == "serverpath")) continue;
        text += line + "\n";
        // The header line has already been appended above, so the two paths land inside the
        // section.
        if (orrery && !t.empty() && t[0] == '[') {
            text += "ClientPath=" + install.string() + "\nServerPath=" + install.string() + "\n";
            wroteOrrery = true;
        }
    }
    // No such section in the source: one is appended holding both paths and a ProfileType value.
    if (!wroteOrrery)
        text += "[HKEY_LOCAL_MACHINE\\Software\\QMB\\Orrery]\nClientPath=" + install.string() + "\nServerPath=" +
                install.string() + "\nProfileType=0\n";
    // mkstemp needs a writable, NUL-terminated buffer ending in six X's; it replaces them with a
    // unique suffix and creates the file. The descriptor is closed at once and the file reopened
    // as a stream for the text.
    std::string tmpl = (fs::path(GetTempPath()) / "erp-host-registry-XXXXXX").string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0) throw Exception("Cannot write a registry file for the installation in " + GetTempPath());
    ::close(fd);
    std::ofstream out(name.data(), std::ios::binary | std::ios::trunc);
    out << text;
    // The stream state is checked after the write, so a failed open and a failed write both raise.
    if (!out) throw Exception(std::string("Cannot write the registry file ") + name.data());
    return name.data();
}

// Reads a whole stream, the script file or standard input, into one string.
std::string ReadAll(std::istream& in) {
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Receives the controller's notify events and records each code in the transcript. RunHost creates
// it, binds it as the controller's OnNotify, and frees it after deleting the controller.
class TNotifySink : public TObject {
    PLAT_CLASS(TNotifySink)
    explicit TNotifySink(TTranscript* transcript) : fTranscript(transcript) {}
    void ControllerNotify(int32_t code, TObject*) {
        if (fTranscript) fTranscript->Notify(code);
    }

private:
    // Not owned; in RunHost the transcript outlives the sink. Null turns recording off.
    TTranscript* fTranscript;
};

// The host's Qt helper library (xqhost-qt.so beside libxqhost.so), loaded at first need.
void* QtHelper(const char* entry) {
    // Function-local static: the library is loaded at most once per process and kept. Its folder
    // is taken from the file that holds QtHelper itself, so the helper is found beside the host
    // library wherever that is installed.
    static HMODULE lib = nullptr;
    if (!lib) {
        fs::path here = fs::path(GetModuleFileNameOf(reinterpret_cast<const void*>(&QtHelper))).parent_path();
        lib = LoadLibrary((here / "xqhost-qt.so").string());
        if (!lib) throw Exception("cannot load the host's Qt helper xqhost-qt.so: " + LibraryLoadError());
    }
    // Every entry is looked up on each call; a missing one raises with its name rather than
    // answering null.
    void* f = GetProcAddress(lib, entry);
    if (!f) throw Exception(std::string("xqhost-qt.so has no entry ") + entry);
    return f;
}

// Real windows: the script runs in steps, each from a Qt timer of its own that the step before
// started, so the step that opens a modal form is followed by steps in the loop that form runs,
// and the outer loop takes over again once it closes.
struct TScriptPump {
    // Null ends the chain: Step then returns without scheduling another step. RunHost clears it
    // after ShowModal returns.
    TScriptRunner* Runner = nullptr;
    // The next step is scheduled (with 10 as the delay argument) before this one runs. So when
    // this step opens a modal form and blocks in its loop, the timer already scheduled fires
    // inside that loop and the script goes on there.
    static void Step(void* data) {
        auto* pump = static_cast<TScriptPump*>(data);
        if (!pump->Runner) return;
        using TSchedule = void (*)(void (*)(void*), void*, int);
        reinterpret_cast<TSchedule>(QtHelper("xq_host_schedule"))(&TScriptPump::Step, pump, 10);
        pump->Runner->PumpStep();
    }
};

// Renders through the Qt helper library, loaded only when a script asks for a picture.
void RenderForm(TCustomForm& form, const std::string& png, const std::string& layout) {
    using TRender = int (*)(TCustomForm*, const char*, const char*, char*, int);
    // The helper answers zero on failure and may write a message into the buffer; the buffer
    // starts zeroed so that an empty message is raised if nothing is written.
    auto render = reinterpret_cast<TRender>(QtHelper("xq_host_render"));
    char error[512] = {0};
    if (!render(&form, png.c_str(), layout.c_str(), error, sizeof error)) throw Exception(error);
}

// Once the form is gone (and only when the module used the application server during the run, so
// a run that never reached it does not start one): waits for the run's jobs that are due now when
// this process is their server (or as long as --job-wait says), records them, and shows or
// records the user's on-screen messages.
void FollowJobs(const THostOptions& options, THostApplication& app, const std::vector<TSubmittedJob>& submitted,
                TTranscript& transcript, bool scripted, bool headless) {
    // User messages are polled unless the client ini's AutoCheckNewMsg is "0" after trimming. With
    // no submitted jobs and no polling there is nothing to follow.
    qm::TOrreryIniC clientIni;
    const bool pollMessages = Trim(clientIni.AutoCheckNewMsg) != "0";
    if (submitted.empty() && !pollMessages) return;
    try {
        TJobWatch watch(app.Settings().InstallFolder, options.User, options.Program);
        // --job-wait wins; otherwise 300 seconds when watch.RunsJobsHere(), else 0. E.g. no
        // --job-wait and the server runs in this process: each due-now job is waited for up to 300
        // s.
        const int waitSec = options.JobWaitSec ? *options.JobWaitSec : watch.RunsJobsHere() ? 300 : 0;
        std::string site;
        Variant row;
        try {
            // The site for viewer addresses is the first element of the row the Check call
            // answers. A failed check, a non-array row or an exception leaves it empty, and then
            // no viewer address is built.
            if (app.Check("CMSMA", "02", options.Db, Variant(), row, false) && row.IsArray())
                site = VarToStr(row[row.LowBound(1)]);
        } catch (const std::exception&) {
            site.clear();  // no web report site: no viewer address
        }
        for (const TSubmittedJob& job : submitted) {
            // Timed and periodic jobs are due later: recorded as they stand, not waited for.
            const int wait = job.DueNow ? waitSec : 0;
            if (wait > 0)
                std::cerr << "erp-host: waiting for job " << job.JobNo
                          << (watch.InProcess() ? " (run by the application server in this process)" : "") << "\n";
            const TJobOutcome o = watch.Wait(job.JobNo, wait);
            std::vector<std::string> files;
            // When the server runs in this process, file names are prefixed with the installation
            // folder; otherwise they are kept as reported.
            for (const std::string& f : o.Files) files.push_back(watch.InProcess() ? (fs::path(app.Settings().InstallFolder) / f).string() : f);
            // A viewer address is built only for a DONE job when the site is not blank.
            const std::string viewer =
                o.Status == "DONE" && !Trim(site).empty()
                    ? ViewerAddress(Trim(site), options.User, options.Company, options.Db, app.UICodePage(),
                                    options.Program, job.Layout, job.JobNo, o.Runs, Now())
                    : std::string();
            transcript.Job(job.JobNo, o.Status, o.Runs, files, viewer, o.Messages);
            // FAILED is always a failure. Any other status short of DONE is a failure only when
            // the job was waited for, so a later-due job recorded with wait 0 never fails the run.
            if (o.Status == "FAILED")
                transcript.Failure("job " + job.JobNo + " failed: " + o.Messages);
            else if (wait > 0 && o.Status != "DONE")
                transcript.Failure("job " + job.JobNo + " did not end within " + std::to_string(wait) +
                                   " s (status " + (o.Status.empty() ? "unknown" : o.Status) + ")");
            // A person's run also prints each job's status, files and web report address; an empty
            // status prints as unknown to the server.
            if (!scripted) {
                std::cout << "job " << job.JobNo << ": " << (o.Status.empty() ? "unknown to the server" : o.Status) << "\n";
                for (const std::string& f : files) std::cout << "  file: " << f << "\n";
                if (!viewer.empty()) std::cout << "  web report: " << viewer << "\n";
            }
        }
        // Jobs were followed only to this point when message polling is off.
        if (!pollMessages) return;
        // Messages are always recorded. Scripted runs stop there; a headless person's run prints
        // them, and real windows show each in an information dialog.
        for (const TUserMessage& m : watch.TakeMessages()) {
            transcript.UserMessage(options.User, m.JobNo, m.Text, m.Time);
            if (scripted) continue;
            if (headless) std::cout << "message (job " << m.JobNo << "): " << m.Text << "\n";
            else MessageDlg(m.Text, mtInformation, {mbOK});
        }
    } catch (const std::exception& e) {
        // The run itself is over; what could not be followed is said, and counts as a failure.
        transcript.Failure(std::string("the jobs and messages of the run could not be followed: ") + e.what());
        // The failure just added is the last one, so it is echoed to standard error.
        std::cerr << "erp-host: " << transcript.Failures().back() << "\n";
    }
}

}  // namespace

// Registers TNotifySink with the platform's class registration under TObject.
PLAT_REGISTER_CLASS(TNotifySink, TObject) {}

std::string HostVersionText() { return "erp-host 1.1"; }

std::string HostHelpText() {
    return R"(usage: erp-host [OPTIONS] PROGRAM

Runs report program PROGRAM (e.g. XQTR37): loads its option module C_PKG/<PROGRAM>C.so from the
installation, gives the module's controller the host application object, initialises it with
[user, company, database, 0, ""], shows the form modally, then prints ResultCode and ResultValue.
The host application object answers the module from the company database Data/<db>.sqlite.

Options:
  --install DIR      the installation the module and its libraries see (registry values,
                     OrreryC.ini/OrreryS.ini, C_PKG, S_PKG, MultiLanguage, Data, Help, Classes.ini);
                     default: the installation erp-host belongs to (bin/..), or the one
                     XQ_REGISTRY names
  --user U           user id (default U001)
  --company C        company id (default C01)
  --db D             database name (default DB1); the user is signed in first: Data/D.sqlite
                     must exist and hold company C and user U, else the run stops (status 2)
  --params JSON      pass exactly this canonical-JSON array to Initialize instead, unchecked
                     (e.g. '["U001","C01","DB1"]' to see how the module treats a short array)
  --qt               real windows (Qt); without a display the offscreen platform
  --headless         no windows; a form without a script closes as cancelled at once
                     (default: real windows when a display exists, else headless)
  --script FILE|-    run the commands of FILE (or standard input); headless unless --qt is
                     given (then in real windows: each command runs from Qt's loop); see below
  --transcript FILE|-  write the JSON transcript of the run to FILE (or standard output)
  --job-wait SEC     once the form is gone, wait at most SEC seconds for the jobs the run
                     submitted that are due now (queued or immediate); default 300 when the
                     application server runs in this process (address 127.0.0.1: this process
                     runs them and must not end before), else 0 (the daemon runs them)
  --help             this text
  --version          the version line
  --presentation     print the presentation a run without --qt, --headless and --script would
                     use ("qt" or "headless": a display named by DISPLAY or WAYLAND_DISPLAY that
                     does not accept a connection counts as none) and end

Script commands (one a line, # starts a comment). NAME is a component of the active form; a
dotted path reaches owned parts or objects held by properties (sp03.edBegin, sp03.ListBox).
VALUE and JSON are canonical Variant JSON ("text", 12, true, ["a","b"], {"$empty": true}) or,
where they are not JSON, the bare text.
  set NAME.PROP VALUE      set a published property
  type NAME TEXT           focus NAME, then type TEXT as key presses
  focus NAME               move the focus to NAME (its exit and enter handlers run)
  key KEY                  press a key on the focused control: Enter, Tab, Esc, F1-F12, Up, Down,
                           Left, Right, Delete, Backspace, Home, End, PageUp, PageDown, Space,
                           a letter or digit; with Ctrl+, Alt+, Shift+ (Ctrl+Shift+Tab)
  click NAME               click a control (mouse press and release in its middle)
  menu ITEMNAME            click a menu item
  close                    close the active form
  call OPERATION [JSON]    call a controller operation: Initialize, ShowModal, SetVisible,
                           GetVisible, GetHandle, GetVersion, SetValues, ReceiveValue
                           ([kind, ignored, value]), GetResults, FormFreed, FreeForm
  expect NAME.PROP VALUE   fail unless the property holds VALUE (a component reads as its name,
                           a string list as an array of lines); also expect ResultCode N,
                           expect ResultValue VALUE (the controller's results)
  expect-focus NAME        fail unless NAME has the focus
  expect-message CODE      fail unless the module raised message CODE (e.g. E;000037) since the
                           previous expect-message
  render FILE.png [LAYOUT.json]  a picture of the active form (and its layout as JSON)
  wait-form NAME           process pending messages; fail unless form NAME is shown (later
                           commands act on it)
Queued answers for the next window that asks:
  answer BUTTON            the next message dialog: OK, Cancel, Yes, No, Abort, Retry, Ignore
  pick JSON | pick #N ... | pick KEY ... | pick none
                           the next lookup window: the keys (first column) of the rows to choose,
                           their positions counted from 1, or cancel
  date YYYYMMDD | date none      the next date picker
  tree CODE | tree none          the next code tree
A command that opens a modal form returns once the form shows; the commands after it act on that
form until it closes. A dialog without a queued answer takes its default button and is recorded
as unexpected. When the script ends, open forms close as cancelled.

After the form is gone erp-host follows the jobs of the run (see --job-wait) and takes the
user's on-screen messages from the server (unless OrreryC.ini [TaskMessageCenter Setting]
AutoCheckNewMsg=0): in a person's run they are shown as messages, in scripted runs they are
recorded (events "job" and "message") and listed in the summary with the jobs' output files
and web report addresses. A job that failed or did not end in time is a failure.

Exit status: 0 every expectation held, 1 one failed (or the program could not run), 2 usage error.
The transcript: {"program", "events", "result": {"ResultCode", "ResultValue"}, "ok", "failures"};
events: notify, host, dialog, server, object, form, call, job, message (docs/erp-host.md).
)";
}

// Options that take a value consume the next argument through `value`. An argument that starts
// with '-' and is not "-" must be a known option; any other is PROGRAM, and a second one is an
// error.
THostOptions ParseHostOptions(int argc, char** argv) {
    THostOptions o;
    // Advances i past the value so the loop does not read it again as an argument.
    auto value = [&](int& i, const std::string& name) -> std::string {
        if (i + 1 >= argc) throw EUsageError(name + " needs a value");
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") o.Help = true;
        else if (a == "--version") o.Version = true;
        else if (a == "--presentation") o.ShowPresentation = true;
        else if (a == "--install") o.Install = value(i, a);
        else if (a == "--user") o.User = value(i, a);
        else if (a == "--company") o.Company = value(i, a);
        else if (a == "--db") o.Db = value(i, a);
        else if (a == "--params") o.ParamsJson = value(i, a);
        else if (a == "--qt") o.Presentation = TPresentationChoice::Qt;
        else if (a == "--headless") o.Presentation = TPresentationChoice::Headless;
        else if (a == "--script") o.Script = value(i, a);
        else if (a == "--transcript") o.Transcript = value(i, a);
        else if (a == "--job-wait") {
            const std::string v = value(i, a);
            int seconds = -1;
            // The value is taken even if it starts with '-', so "--job-wait -5" reaches this range
            // check and fails, as does "abc"; "--job-wait 90" stores 90.
            if (!TryStrToInt(v, seconds) || seconds < 0 || seconds > 86400)
                throw EUsageError("--job-wait needs a number of seconds from 0 to 86400, got " + v);
            o.JobWaitSec = seconds;
        }
        else if (!a.empty() && a[0] == '-' && a != "-") throw EUsageError("unknown option " + a);
        else if (o.Program.empty()) o.Program = a;
        else throw EUsageError("only one PROGRAM may be given (" + o.Program + ", " + a + ")");
    }
    // --help, --version and --presentation return before the PROGRAM checks, so they need no
    // program.
    if (o.Help || o.Version || o.ShowPresentation) return o;
    if (o.Program.empty()) throw EUsageError("no PROGRAM given (e.g. erp-host XQTR37)");
    // Only ASCII letters and digits pass, then the name is upper-cased: "xqtr37" becomes "XQTR37",
    // which names the module file.
    for (char c : o.Program)
        if (!std::isalnum(static_cast<unsigned char>(c))) throw EUsageError("PROGRAM must be letters and digits: " + o.Program);
    o.Program = UpperCase(o.Program);
    return o;
}

namespace {

// The first ten values of a one-column query, for messages ("none" when there are none).
std::string FirstValues(const TCompanyDb& db, const std::string& sql) {
    // Eleven rows are fetched so the eleventh shows there are more: with twelve companies the list
    // holds the first ten followed by ", ...".
    const std::vector<TRow> rows = db.Query(sql + " LIMIT 11").Rows;
    std::string list;
    for (size_t i = 0; i < rows.size() && i < 10; ++i) list += (i ? ", " : "") + rows[i][0].AsString();
    if (rows.size() > 10) list += ", ...";
    return list.empty() ? "none" : list;
}

// The shell signs a user in before it starts a program: the database must be one of the
// installation's, the company and the user must be in it. Without this a wrong name opened a form
// that could look nothing up and said nothing about why. (--params hands the module exactly what
// it says and is not checked.)
void CheckSignIn(const std::string& install, const THostOptions& options) {
    // A database that cannot be opened becomes a usage error prefixed "--db:".
    std::unique_ptr<TCompanyDb> db;
    try {
        db = std::make_unique<TCompanyDb>(TCompanyDb::FileFor(install, options.Db));
    } catch (const std::exception& e) {
        throw EUsageError(std::string("--db: ") + e.what());
    }
    // The company id is bound as parameter ?1; no matching row raises a usage error listing up to
    // ten companies the database holds.
    if (db->Query("SELECT CO001 FROM COMPANY WHERE CO001 = ?1", {options.Company}).Rows.empty())
        throw EUsageError("--company: database " + options.Db + " holds no company " + options.Company + " (it holds " +
                          FirstValues(*db, "SELECT CO001 FROM COMPANY ORDER BY CO001") + ")");
    // The comparison is exact, so a user id that differs only by case is not found.
    if (db->Query("SELECT MA001 FROM QMBMA WHERE MA001 = ?1", {options.User}).Rows.empty())
        throw EUsageError("--user: " + options.User + " is not a user of database " + options.Db +
                          " (user ids are case-sensitive; its users: " +
                          FirstValues(*db, "SELECT MA001 FROM QMBMA ORDER BY MA001") + ")");
}

}  // namespace

// The whole run in order: installation, script, parameters, presentation, observers, module,
// calls, jobs, output. Usage problems raise EUsageError before the module loads; module loading
// problems answer 1.
int RunHost(const THostOptions& options) {
    // ---- The installation ----
    fs::path install;
    std::string registryFile;
    // The installation comes from --install, which must be a folder; else, when XQ_REGISTRY is
    // set, from ClientPath in that registry, falling back to the program's own installation; else
    // from the program's own installation.
    const char* givenRegistry = std::getenv("XQ_REGISTRY");
    if (!options.Install.empty()) {
        install = fs::absolute(options.Install).lexically_normal();
        if (!fs::is_directory(install)) throw EUsageError("--install: no folder " + install.string());
    } else if (givenRegistry && *givenRegistry) {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        if (reg.OpenKeyReadOnly("Software\\QMB\\Orrery")) install = reg.ReadString("ClientPath");
        if (install.empty()) install = ExecutableInstallation();
    } else {
        install = ExecutableInstallation();
    }
    // Trailing slashes are dropped but a lone "/" is kept, so "/opt/x/" and "/opt/x" give the same
    // paths.
    std::string installText = install.string();
    while (installText.size() > 1 && installText.back() == '/') installText.pop_back();
    install = installText;
    // A registry file is written unless XQ_REGISTRY is set and non-empty and --install is absent;
    // then the given registry is used as is. With --install, XQ_REGISTRY is replaced for this
    // process.
    if (!options.Install.empty() || !givenRegistry || !*givenRegistry) {
        registryFile = WriteRegistryFor(install);
        setenv("XQ_REGISTRY", registryFile.c_str(), 1);
    }
    // The destructor removes the written registry file on every later return or exception; File is
    // empty when none was written.
    struct TRemoveRegistry {
        std::string File;
        ~TRemoveRegistry() {
            if (!File.empty()) std::remove(File.c_str());
        }
    } removeRegistry{registryFile};
    // XQ_INSTALL is set only when XQ_CLASSES is not in the environment.
    if (!std::getenv("XQ_CLASSES")) setenv("XQ_INSTALL", install.c_str(), 1);

    // ---- The script ----
    std::vector<TScriptLine> lines;
    bool scripted = !options.Script.empty();
    if (scripted) {
        std::string text;
        if (options.Script == "-") {
            text = ReadAll(std::cin);
        } else {
            std::ifstream in(options.Script, std::ios::binary);
            if (!in) throw EUsageError("--script: cannot read " + options.Script);
            text = ReadAll(in);
        }
        // Parse errors become usage errors naming the script, so a bad script stops the run before
        // anything loads.
        try {
            lines = ParseScript(text);
        } catch (const EScriptError& e) {
            throw EUsageError(std::string("--script ") + options.Script + ": " + e.what());
        }
    }
    Variant params;
    // --params must parse as JSON and be an array, and skips the sign-in check; otherwise the
    // sign-in is checked and [user, company, database, 0, ""] is built.
    if (options.ParamsJson) {
        try {
            params = VariantFromJson(*options.ParamsJson);
        } catch (const std::exception& e) {
            throw EUsageError(std::string("--params: ") + e.what());
        }
        if (!params.IsArray()) throw EUsageError("--params must be a JSON array");
    } else {
        CheckSignIn(install.string(), options);
        params = VarArrayOf({Variant(options.User), Variant(options.Company), Variant(options.Db), Variant(0), Variant(std::string())});
    }

    // ---- The presentation ----
    bool headless = true;
    // A presentation is chosen only for unscripted runs or when --qt is given; a scripted run
    // without --qt stays headless. --qt must succeed or the run raises; Auto takes what is
    // available and warns when a named display cannot be reached.
    if (!scripted || options.Presentation == TPresentationChoice::Qt) {
        if (options.Presentation == TPresentationChoice::Qt) {
            std::string why;
            if (InstallPresentation(TPresentationKind::Qt, &why) != TPresentationKind::Qt)
                throw Exception("real windows cannot start: " + why);
            headless = false;
        } else if (options.Presentation == TPresentationChoice::Auto) {
            headless = InstallPresentation() == TPresentationKind::Headless;
            if (headless && DisplayNamed() && !DisplayReachable())
                std::cerr << "erp-host: the display named by DISPLAY or WAYLAND_DISPLAY cannot be reached; running "
                             "headless (XQ_PRESENTATION=headless chooses this without trying the display)\n";
        }
    }

    // Collects events and failures for the whole run; the hooks, observer and sink below write
    // into it.
    TTranscript transcript;
    auto app = std::make_shared<THostApplication>(THostSettings{install.string(), options.Company, options.Db, {}});
    if (headless) {
        // Nothing outside the process starts: the shell's "open" (help pages, reports, URLs,
        // the browser's windows) is recorded instead.
        SetShellOpenHook([&transcript](const TShellRequest& r) {
            transcript.Object("shell", r.Verb.empty() ? "open" : r.Verb, VarArrayOf({Variant(r.File)}), Variant(SE_OK));
            return SE_OK;
        });
    }
    // The host's own calls on the server (following jobs) are not the module's: not recorded.
    bool hostCalling = false;
    std::vector<TSubmittedJob> submitted;
    bool usedServer = false;
    // Each invoke is sorted: objects the application knows as services become host events; the
    // server class becomes server events, marks the server used, and a successful Request whose
    // answer names a job number adds that job. Anything else is recorded under its class name.
    // Arguments after the call are recorded only when their count is unchanged and their values
    // differ, e.g. an argument the call filled in.
    SetInvokeObserver([&transcript, app, &hostCalling, &submitted, &usedServer](const TInvokeRecord& r) {
        if (hostCalling) return;
        Variant args = VarArrayOf(r.Args);
        Variant out;
        bool changed = !r.Failed && r.ArgsAfter.size() == r.Args.size() && !(VarArrayOf(r.ArgsAfter) == args);
        if (changed) out = VarArrayOf(r.ArgsAfter);
        const Variant* outp = changed ? &out : nullptr;
        const std::string* err = r.Failed ? &r.Error : nullptr;
        std::string service = app->ServiceName(r.Object);
        if (!service.empty()) transcript.Host(service, r.Name, args, r.Result, outp, err);
        else if (SameText(r.Object->ClassName(), ServerClass)) {
            transcript.Server(r.Name, args, r.Result, outp, err);
            usedServer = true;
            if (!r.Failed && SameText(r.Name, "Request"))
                if (TSubmittedJob job = SubmittedJobOf(args, r.Result); !job.JobNo.empty()) submitted.push_back(job);
        }
        else transcript.Object(r.Object->ClassName(), r.Name, args, r.Result, outp, err);
    });
    // On every exit from RunHost the observer, shell hook and modal driver are reset, since they
    // capture locals (transcript, flags, runner) that end with this function.
    struct TCleanup {
        ~TCleanup() {
            SetInvokeObserver({});
            SetShellOpenHook({});
            if (auto* ws = HeadlessWidgetSet()) ws->SetModalDriver({});
        }
    } cleanup;

    // ---- The module ----
    qm::TOrreryIniC ini;
    std::string moduleFile;
    // The module is searched in the configured work folders in order and the first hit wins; C_PKG
    // under the installation is used when none are configured.
    std::vector<std::string> folders = ini.WorkDLLPaths;
    if (folders.empty()) folders.push_back((install / "C_PKG").string());
    for (auto& f : folders) {
        moduleFile = FindModuleFile(f, options.Program + "C.dll");
        if (!moduleFile.empty()) break;
    }
    // A missing module, a failed load, a missing entry or a throwing factory each print a message
    // and answer 1 instead of raising.
    if (moduleFile.empty()) {
        std::cerr << "erp-host: the module of " << options.Program << " (" << options.Program
                  << "C.so) is not installed in the client module folders of " << install.string() << "\n";
        return 1;
    }
    HMODULE lib = LoadLibrary(moduleFile);
    if (!lib) {
        std::cerr << "erp-host: cannot load " << moduleFile << ": " << LibraryLoadError() << "\n";
        return 1;
    }
    auto getController = reinterpret_cast<qm::TGetControllerProc>(GetProcAddress(lib, qm::GetControllerName));
    if (!getController) {
        std::cerr << "erp-host: " << moduleFile << " is not an option module (no " << qm::GetControllerName << ")\n";
        return 1;
    }
    qm::TDLLBaseController* controller = nullptr;
    try {
        controller = getController();
    } catch (const std::exception& e) {
        std::cerr << "erp-host: " << options.Program << ": " << e.what() << "\n";
        return 1;
    }
    // Allocated with new and released with Free only after the controller is deleted, so
    // notifications cannot reach a freed sink.
    auto* sink = new TNotifySink(&transcript);
    // The controller receives the host application as its automation object, sharing ownership
    // with app.
    controller->AppObject = Variant(std::static_pointer_cast<TAutoObject>(app));
    controller->OnNotify = qm::TDLLNotifyEvent::Of<&TNotifySink::ControllerNotify>(sink);

    // The single path for controller operations, from RunHost and from the script. Each call is
    // recorded; a throwing one is recorded with its message and as a failure, printed in a
    // person's run, and answered with an empty Variant instead of propagating. SetVisible takes a
    // bare boolean or an array's first element; ReceiveValue needs three elements read from the
    // low bound.
    auto call = [&](const std::string& op, const Variant& args, Variant& out) -> Variant {
        Variant answer;
        try {
            if (op == "Initialize") answer = Variant(controller->Initialize(args));
            else if (op == "ShowModal") answer = controller->ShowModal();
            else if (op == "FreeForm") controller->FreeForm();
            else if (op == "GetVisible") answer = Variant(controller->GetVisible());
            else if (op == "SetVisible") controller->SetVisible(args.IsArray() ? args[args.LowBound()].AsBoolean() : args.AsBoolean());
            else if (op == "GetHandle") answer = Variant(static_cast<int32_t>(controller->GetHandle()));
            else if (op == "GetVersion") {
                std::string v;
                controller->GetVersion(v);
                answer = Variant(v);
            } else if (op == "SetValues") answer = Variant(controller->SetValues(args));
            else if (op == "ReceiveValue") {
                if (!args.IsArray() || args.ElementCount() < 3) throw Exception("ReceiveValue takes [kind, ignored, value]");
                int lo = args.LowBound();
                answer = Variant(controller->ReceiveValue(args[lo].AsInteger(), args[lo + 1].AsInteger(), args[lo + 2]));
            } else if (op == "GetResults") {
                answer = Variant(controller->GetResults(out));
                transcript.Call(op, args, VarArrayOf({answer, out}));
                return answer;
            } else if (op == "FormFreed") answer = Variant(controller->FormFreed());
            else throw Exception("the controller has no operation " + op);
        } catch (const std::exception& e) {
            std::string why = e.what();
            transcript.Call(op, args, Variant(), &why);
            transcript.Failure("call " + op + ": " + why);
            if (!scripted) std::cerr << "erp-host: " << op << ": " << why << "\n";
            return Variant();
        }
        transcript.Call(op, args, answer);
        return answer;
    };
    // Null once the controller reports its form freed; otherwise the control found by the
    // controller's handle, and null when that is not a TCustomForm.
    auto moduleForm = [&]() -> TCustomForm* {
        if (controller->FormFreed()) return nullptr;
        return dynamic_cast<TCustomForm*>(FindControl(controller->GetHandle()));
    };

    TScriptHost scriptHost;
    scriptHost.ModuleForm = moduleForm;
    scriptHost.Call = call;
    // "ResultCode" answers the code; any other field name answers ResultValue.
    scriptHost.Result = [&](const std::string& field) {
        return field == "ResultCode" ? Variant(controller->ResultCode) : controller->ResultValue;
    };
    scriptHost.Render = RenderForm;
    TScriptRunner runner(std::move(lines), transcript, scriptHost);
    // Static so it outlives RunHost: a Qt timer that Step scheduled may still fire after the run,
    // and then finds Runner null and stops.
    static TScriptPump pump;  // a step may still be scheduled when the run ends
    // Headless scripted runs answer modal forms through the widget set's modal driver; real-window
    // scripted runs use the pump; unscripted runs set neither.
    if (scripted && headless) {
        if (auto* ws = HeadlessWidgetSet()) ws->SetModalDriver([&runner](TCustomForm& f) { runner.DriveForm(f); });
    } else if (scripted) {
        pump.Runner = &runner;
    }

    // ---- The calling order: Initialize, show modally, free ----
    runner.QueueLeading();
    // The first step runs now and schedules the next, which fires once ShowModal's loop is
    // running.
    if (pump.Runner) TScriptPump::Step(&pump);
    Variant none;
    Variant init = call("Initialize", params, none);
    // ShowModal only when the form still exists and Initialize answered 0. E.g. Initialize answers
    // 1: a person's run records a failure; a scripted run records nothing here and its
    // expectations judge.
    if (!controller->FormFreed() && init == Variant(0)) {
        call("ShowModal", Variant(), none);
    } else if (!scripted && init != Variant(0)) {
        // A person's run that never showed the form did not work (a script judges by itself).
        transcript.Failure(options.Program + " could not be initialised (Initialize answered " + VarToStr(init) + ")");
        std::cerr << "erp-host: " << transcript.Failures().back() << "\n";
    }
    // The pump is stopped and pending messages processed so any step already queued sees the stop;
    // then the rest of the script runs at top level, messages are processed again, and a form
    // still held is freed.
    runner.StopPumping();
    pump.Runner = nullptr;
    Application->ProcessMessages();
    runner.RunRest();
    Application->ProcessMessages();
    if (!controller->FormFreed()) call("FreeForm", Variant(), none);

    // ---- The jobs of the run and the user's messages ----
    hostCalling = true;
    if (usedServer) FollowJobs(options, *app, submitted, transcript, scripted, headless);

    // Results are read before the controller is deleted below.
    int resultCode = controller->ResultCode;
    Variant resultValue = controller->ResultValue;
    std::cout << "ResultCode: " << resultCode << "\n";
    std::string valueText;
    // Canonical JSON where possible; a value JSON cannot express falls back to its text written as
    // a JSON string.
    try {
        valueText = VariantToJson(resultValue);
    } catch (const std::exception&) {
        valueText = JsonText(VarToStr(resultValue));
    }
    std::cout << "ResultValue: " << valueText << "\n";
    delete controller;
    sink->Free();

    // "-" writes the transcript to standard output after the result lines; a file that cannot be
    // written answers 1.
    if (!options.Transcript.empty()) {
        std::string json = transcript.ToJson(options.Program, resultCode, resultValue);
        if (options.Transcript == "-") {
            std::cout << json;
        } else {
            std::ofstream out(options.Transcript, std::ios::binary | std::ios::trunc);
            out << json;
            if (!out) {
                std::cerr << "erp-host: cannot write the transcript " << options.Transcript << "\n";
                return 1;
            }
        }
    }
    if (scripted) std::cout << transcript.Summary(options.Program, resultCode, resultValue);
    if (headless && !scripted)
        std::cerr << "erp-host: no display and no script: the form closed at once (give --script, or run with a display)\n";
    // 0 with no recorded failures, else 1; usage errors have already left as exceptions.
    return transcript.Failures().empty() ? 0 : 1;
}

}  // namespace host

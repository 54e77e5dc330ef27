// erp-host as people and batch jobs run it: the staged program on a copy of the staged
// installation, scripts written in the command language, the transcript read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "client/host/CompanyDb.h"
#include "client/host/HostTestSupport.h"

using namespace hosttest;

namespace {

// A copy of the staged installation (bin, lib, C_PKG, S_PKG, ext, data), made once: the runs
// below use it through --install, so the stage itself is never written.
const fs::path& Installation() {
    // The scratch folder is a function-local static, so every test in this program shares one
    // copy, and the folder is removed when the program exits.
    static TScratch scratch;
    // The lambda runs once, on the first call, because a function-local static is initialized
    // once. The recursive copy and both edits therefore happen a single time, however many tests
    // call Installation().
    static bool copied = [] {
        fs::copy(StageDir(), scratch.Path() / "stage", fs::copy_options::recursive);
        std::error_code ec;
        // The copy starts without the stage's ReportCounterS.db. Because of the error_code
        // overload, a missing file is not an error. ACopiedInstallationStandsAlone relies on this
        // when it expects the file to exist again after a run.
        fs::remove(scratch.Path() / "stage" / "Data" / "ReportCounterS.db", ec);
        // The edit goes into the copy's OrreryS.ini, so the stage's own file stays as staged.
        DisableWebReport(scratch.Path() / "stage" / "OrreryS.ini");
        return true;
    }();
    (void)copied;
    // Returns the scratch root, not the installation. The installation sits below it at "stage",
    // and RunHost copies a script's pictures and JSON files into this root for the tests to read.
    return scratch.Path();
}
// This is the default installation of RunHost, so every default run uses the same shared copy.
fs::path Stage() { return Installation() / "stage"; }

// Reads in binary so PNG bytes and UTF-8 text come back unchanged. A file that was never written
// yields an empty string, which is what Transcript holds after a run without a script.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A Status of -1 means the process did not exit normally. RunHost also leaves it at -1 when the
// shell reports a signal.
struct TRun {
    int Status = -1;
    std::string Out, Err, Transcript;
};

// Runs the copied installation's erp-host with a script (none when empty).
// `install` is the installation whose bin/erp-host runs; with `giveInstall` false it is not named
// on the command line (erp-host then takes the one it belongs to).
TRun RunHost(const std::string& options, const std::string& script, const fs::path& install = Stage(),
             const std::string& environment = "XQ_PRESENTATION=headless", bool giveInstall = true) {
    // Each run gets its own working folder, removed on return. Script, output and transcript files
    // of different runs therefore never meet.
    TScratch work;
    fs::path scriptFile = work.Path() / "script.txt", out = work.Path() / "out.txt", err = work.Path() / "err.txt",
             transcript = work.Path() / "transcript.json";
    // The command is a /bin/sh line. The cd makes files that the script writes by relative name
    // land in the work folder. The environment text is a prefix, so its assignments and `env -u`
    // apply to erp-host alone.
    std::string command = "cd '" + work.Path().string() + "' && " + environment + " '" +
                          (install / "bin" / "erp-host").string() + "' " +
                          (giveInstall ? "--install '" + install.string() + "' " : std::string()) + options;
    // Without a script, neither --script nor --transcript is passed, so no transcript file exists
    // and Transcript reads back as "".
    if (!script.empty()) {
        std::ofstream(scriptFile) << script;
        command += " --script '" + scriptFile.string() + "' --transcript '" + transcript.string() + "'";
    }
    // Output and errors go to files because std::system returns only the wait status.
    command += " >'" + out.string() + "' 2>'" + err.string() + "'";
    TRun r;
    int raw = std::system(command.c_str());
    // WEXITSTATUS is meaningful only after a normal exit, so a run killed by a signal maps to -1.
    // That value matches none of the expected statuses 0, 1 or 2.
    r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.Out = ReadFile(out);
    r.Err = ReadFile(err);
    r.Transcript = ReadFile(transcript);
    // Files the script wrote stay for the caller to look at.
    for (auto& e : fs::directory_iterator(work.Path()))
        if (e.path().extension() == ".png" || e.path().extension() == ".json")
            if (e.path().filename() != "transcript.json") fs::copy_file(e.path(), Installation() / e.path().filename(), fs::copy_options::overwrite_existing);
    return r;
}

// A strict reader of JSON syntax (the transcript must be one valid document).
class TJsonCheck {
public:
    // Keeps a reference, so the string must outlive the checker. Every caller builds it from
    // r.Transcript inside the same full expression.
    explicit TJsonCheck(const std::string& s) : fS(s) {}
    // One value must span the whole text after whitespace, so trailing text or a second document
    // fails. fP is never reset, so each checker is good for one call.
    bool Valid() {
        Space();
        if (!Value()) return false;
        Space();
        return fP == fS.size();
    }

private:
    // The cast to unsigned char keeps isspace defined for UTF-8 bytes above 127.
    void Space() {
        while (fP < fS.size() && std::isspace(static_cast<unsigned char>(fS[fP]))) ++fP;
    }
    // Compares in place and leaves fP unchanged on a mismatch, which lets Value try "true", then
    // "false", then "null". Because fP never passes the end, compare never throws.
    bool Lit(const char* w) {
        size_t n = std::strlen(w);
        if (fS.compare(fP, n, w) != 0) return false;
        fP += n;
        return true;
    }
    // A backslash skips the character after it, so \" does not end the string. Raw control bytes
    // below 0x20 are rejected, UTF-8 bytes pass, and a string with no closing quote fails.
    bool String() {
        if (fP >= fS.size() || fS[fP] != '"') return false;
        for (++fP; fP < fS.size(); ++fP) {
            unsigned char c = static_cast<unsigned char>(fS[fP]);
            if (c == '"') return ++fP, true;
            if (c < 0x20) return false;
            if (c == '\\') ++fP;
        }
        return false;
    }
    // Accepts an optional minus, then any run of digits and ".eE+-". It succeeds when at least one
    // character was consumed; for example, "1e+5" consumes all four.
    bool Number() {
        size_t start = fP;
        if (fP < fS.size() && fS[fP] == '-') ++fP;
        while (fP < fS.size() && (std::isdigit(static_cast<unsigned char>(fS[fP])) || std::strchr(".eE+-", fS[fP]))) ++fP;
        return fP > start;
    }
    // Chooses by the first character: bracket or brace for containers, a quote for strings, then
    // literals, and otherwise a number. Nesting depth becomes recursion depth.
    bool Value() {
        Space();
        if (fP >= fS.size()) return false;
        char c = fS[fP];
        if (c == '{' || c == '[') {
            char close = c == '{' ? '}' : ']';
            ++fP;
            Space();
            // An empty container closes right after its opening bracket. A trailing comma, as in
            // "[1,]", sends ']' to Value, where Number consumes nothing and the check fails.
            if (fP < fS.size() && fS[fP] == close) return ++fP, true;
            while (true) {
                Space();
                // Object members need a string key and a colon before the value, while array
                // elements go straight to Value.
                if (c == '{') {
                    if (!String()) return false;
                    Space();
                    if (fP >= fS.size() || fS[fP++] != ':') return false;
                }
                if (!Value()) return false;
                Space();
                if (fP < fS.size() && fS[fP] == ',') {
                    ++fP;
                    continue;
                }
                // Only the closing character of this container's own kind ends it, so "[1}" fails.
                return fP < fS.size() && fS[fP++] == close;
            }
        }
        if (c == '"') return String();
        if (Lit("true") || Lit("false") || Lit("null")) return true;
        return Number();
    }
    const std::string& fS;
    size_t fP = 0;
};

// The event lines of a transcript (one a line), in order.
std::vector<std::string> EventLines(const std::string& transcript) {
    // Only lines starting with exactly two spaces and {"kind": count as events. The search
    // therefore depends on the transcript writing one event per line at that indent; other lines
    // are dropped.
    std::vector<std::string> lines;
    std::istringstream in(transcript);
    std::string l;
    while (std::getline(in, l))
        if (l.rfind("  {\"kind\": ", 0) == 0) lines.push_back(l);
    return lines;
}

// Searches by substring from index `from`. A miss returns npos, which exceeds every index, so
// callers assert an event exists before comparing positions.
size_t IndexOf(const std::vector<std::string>& events, const std::string& part, size_t from = 0) {
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].find(part) != std::string::npos) return i;
    return std::string::npos;
}

}  // namespace

TEST(ErpHost, OpensTheFormInTheHostsCallingOrderAndCancels) {
    TRun r = RunHost("XQTR37", "click btnCancel\n");
    ASSERT_EQ(r.Status, 0) << r.Out << r.Err;
    ASSERT_TRUE(TJsonCheck(r.Transcript).Valid()) << r.Transcript;
    auto events = EventLines(r.Transcript);
    size_t created = IndexOf(events, "\"kind\": \"notify\", \"code\": 256");
    // The options name no user, company or database, yet Initialize must carry U001, C01 and DB1.
    size_t init = IndexOf(events, "\"kind\": \"call\", \"operation\": \"Initialize\", \"args\": [\"U001\", \"C01\", \"DB1\", 0, \"\"]");
    size_t shown = IndexOf(events, "\"code\": 272");
    size_t destroyed = IndexOf(events, "\"code\": 304");
    ASSERT_NE(created, std::string::npos) << r.Transcript;
    EXPECT_LT(created, init);  // 256 comes from inside Initialize, before its answer is recorded
    ASSERT_NE(shown, std::string::npos) << r.Transcript;
    EXPECT_LT(init, shown);
    ASSERT_NE(destroyed, std::string::npos);
    EXPECT_LT(shown, destroyed);
    // The module asked the host and the server on the way.
    EXPECT_NE(IndexOf(events, "\"service\": \"Counter\", \"operation\": \"GetSysInfo\""), std::string::npos);
    EXPECT_NE(IndexOf(events, "\"service\": \"Validator\", \"operation\": \"CheckValue\", \"args\": [\"ADMMB\", \"01\""),
              std::string::npos);
    EXPECT_NE(IndexOf(events, "\"kind\": \"server\", \"operation\": \"LoadTable\""), std::string::npos);
    EXPECT_NE(IndexOf(events, "\"kind\": \"form\""), std::string::npos);
    // The printed result is the transcript's.
    std::smatch code;
    // The result code printed on stdout must equal the "ResultCode" field of the transcript. The
    // trailing comma keeps, for example, 2 from matching 20.
    ASSERT_TRUE(std::regex_search(r.Out, code, std::regex("ResultCode: (\\d+)")));
    EXPECT_NE(r.Transcript.find("\"ResultCode\": " + code[1].str() + ","), std::string::npos);
    // The report's own form (a job form) says "cancelled"; a bare base form leaves no result.
    if (IndexOf(events, "\"name\": \"frmXQTR37\"") != std::string::npos) {
        EXPECT_EQ(code[1].str(), "2");
    }
    EXPECT_NE(r.Transcript.find("\"ok\": true"), std::string::npos);
}

TEST(ErpHost, AShortParameterArrayShowsE000038AndTheFormClosesItself) {
    // "answer OK" queues a reply before any dialog appears, and "expect-message" then checks that
    // the module raised E;000038 for the three-element parameter array.
    TRun r = RunHost("--params '[\"U001\", \"C01\", \"DB1\"]' XQTR37", "answer OK\nexpect-message E;000038\n");
    EXPECT_EQ(r.Status, 0) << r.Out << r.Err << r.Transcript;
    auto events = EventLines(r.Transcript);
    size_t asked = IndexOf(events, "\"operation\": \"GetMessage\", \"args\": [\"E\", \"000038\"]");
    ASSERT_NE(asked, std::string::npos) << r.Transcript;
    // Starting at `asked` restricts the search to a dialog recorded after the message text was
    // fetched. "unexpected": false shows that the queued answer handled it.
    size_t dialog = IndexOf(events, "\"kind\": \"dialog\"", asked);
    ASSERT_NE(dialog, std::string::npos);
    EXPECT_NE(events[dialog].find("参数不完整"), std::string::npos);
    EXPECT_NE(events[dialog].find("\"unexpected\": false"), std::string::npos);
    EXPECT_NE(IndexOf(events, "\"code\": 304"), std::string::npos);
}

TEST(ErpHost, FailedExpectationsAndUnansweredDialogsAreReported) {
    // The script expects the wrong code and queues no answer, so the run exits 1. The transcript
    // names the failing script line and the code actually raised.
    TRun r = RunHost("--params '[\"U001\", \"C01\", \"DB1\"]' XQTR37", "expect-message E;000037\n");
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Transcript.find("\"ok\": false"), std::string::npos);
    EXPECT_NE(r.Transcript.find("line 1: expect-message E;000037: the module raised no message E;000037 (it raised E;000038)"),
              std::string::npos)
        << r.Transcript;
    EXPECT_NE(r.Transcript.find("\"unexpected\": true"), std::string::npos);  // no queued answer
    EXPECT_NE(r.Out.find("1 failed:"), std::string::npos);
}

TEST(ErpHost, ScriptsDriveTheFormAndItsPicture) {
    TRun r = RunHost("XQTR37",
                     "set pgOption.ActivePage tsOption2\n"
                     "expect pgOption.ActivePage tsOption2\n"
                     "type edPrintDate 20261231\n"
                     "expect edPrintDate.Text 2026/12/31\n"
                     "expect-focus edPrintDate\n"
                     "render picture.png picture.json\n"
                     "call GetResults\n"
                     "expect nosuchcontrol.Text x\n"
                     "close\n");
    EXPECT_EQ(r.Status, 1) << r.Out << r.Err;  // the one wrong name below
    auto events = EventLines(r.Transcript);
    // A call made with no arguments is recorded as {"$empty": true}. The answer pairs 0 with the
    // program's identifying row.
    EXPECT_NE(IndexOf(events, "\"operation\": \"GetResults\", \"args\": {\"$empty\": true}, \"answer\": [0, [\"U001\", \"C01\", \"XQTR37\", \"费用预算执行表\"]]"),
              std::string::npos)
        << r.Transcript;
    // The transcript is JSON, so the quotes around the control name appear escaped, and the C++
    // literal doubles each backslash.
    EXPECT_NE(r.Transcript.find("line 8: expect nosuchcontrol.Text x: there is no \\\"nosuchcontrol\\\" in the form"),
              std::string::npos)
        << r.Transcript;
    // render wrote into the work folder. RunHost copied the .png and .json files to the
    // Installation() root, which is why they are read from there.
    std::string png = ReadFile(Installation() / "picture.png");
    ASSERT_GT(png.size(), 8u);
    // A PNG file starts with one non-text byte followed by the letters "PNG".
    EXPECT_EQ(png.substr(1, 3), "PNG");
    std::string layout = ReadFile(Installation() / "picture.json");
    EXPECT_NE(layout.find("\"name\":\"edPrintDate\""), std::string::npos);
    EXPECT_NE(layout.find("\"text\":\"2026/12/31\""), std::string::npos);
}

TEST(ErpHost, ACopiedInstallationStandsAlone) {
    TScratch other;
    // The second copy is taken from the shared Stage(), which has no ReportCounterS.db. Edits made
    // here stay out of the installation the other tests use.
    fs::copy(Stage(), other.Path() / "copy", fs::copy_options::recursive);
    fs::path copy = other.Path() / "copy";
    {
        // The block closes the database before erp-host starts.
        host::TCompanyDb db((copy / "Data" / "DB1.sqlite").string(), true);
        // The new QMB002 value appearing in the transcript proves the run read this copy's
        // database.
        db.Exec("UPDATE SYSINFO SET VALUE = '副本公司' WHERE KEYNAME = 'QMB002'");
    }
    // The copy's own erp-host, told nothing about where it is.
    TRun r = RunHost("XQTR37", "click btnCancel\n", copy, "env -u XQ_REGISTRY -u XQ_INSTALL -u XQ_CLASSES XQ_PRESENTATION=headless",
                     false);
    ASSERT_EQ(r.Status, 0) << r.Out << r.Err;
    EXPECT_NE(r.Transcript.find("副本公司"), std::string::npos);  // the copy's company database
    // The copy started without this file, so its existence shows the run wrote its server store
    // inside the copy.
    EXPECT_TRUE(fs::exists(copy / "Data" / "ReportCounterS.db"));  // the copy's server store
}

TEST(ErpHost, UsageErrorsAndHelp) {
    struct TCase {
        const char* Options;
        const char* Script;
        int Status;
        const char* Said;
    };
    // Each row pairs the options, an optional script, the expected exit status and a phrase that
    // must be printed. Usage errors exit 2, a module that cannot be loaded exits 1, and help and
    // version exit 0.
    const TCase cases[] = {
        {"--help", "", 0, "usage: erp-host"},
        {"--version", "", 0, "erp-host 1."},
        {"--frobnicate XQTR37", "", 2, "unknown option --frobnicate"},
        {"", "", 2, "no PROGRAM"},
        {"--params '{\"a\": 1}' XQTR37", "", 2, "--params"},
        {"XQTR37", "click btnOk\nfly away\n", 2, "line 2: unknown command"},
        {"NOSUCH1", "", 1, "NOSUCH1C.so"},
        // The shell signs the user in before the program starts.
        {"--db DB9 XQTR37", "", 2, "--db: The company database"},
        {"--db ../DB1 XQTR37", "", 2, "is not a plain name"},
        {"--company C99 XQTR37", "", 2, "--company: database DB1 holds no company C99 (it holds C01)"},
        {"--user NOBODY XQTR37", "", 2, "--user: NOBODY is not a user of database DB1"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Options);
        TRun r = RunHost(c.Options, c.Script);
        EXPECT_EQ(r.Status, c.Status) << r.Out << r.Err;
        // The phrase may be on stdout or stderr, so both are searched together.
        EXPECT_NE((r.Out + r.Err).find(c.Said), std::string::npos) << r.Out << r.Err;
    }
}

// A display that is named but gone (an ended remote session): a person's run goes on headless
// and says so, where opening the display would abort the process.
TEST(ErpHost, ADisplayThatCannotBeReachedCountsAsNone) {
    // Removes every presentation override and names a display that nothing answers.
    const std::string gone = "env -u XQ_PRESENTATION -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:5999";
    // --presentation prints the chosen presentation and exits.
    TRun choice = RunHost("--presentation", "", Stage(), gone);
    EXPECT_EQ(choice.Status, 0) << choice.Err;
    EXPECT_EQ(choice.Out, "headless\n");
    // With no script and no display the form closes at once, and the run still exits 0.
    TRun r = RunHost("XQTR37", "", Stage(), gone);
    EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
    EXPECT_NE(r.Err.find("cannot be reached; running headless"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("no display and no script: the form closed at once"), std::string::npos) << r.Err;
    // With only QT_QPA_PLATFORM=offscreen set, the choice is "qt".
    TRun offscreen = RunHost("--presentation", "", Stage(), "env -u XQ_PRESENTATION QT_QPA_PLATFORM=offscreen");
    EXPECT_EQ(offscreen.Out, "qt\n");
}

TEST(ErpHost, ScriptsRunInRealWindowsToo) {
    // "pick" supplies the lookup's choice before F2 opens the lookup window, and the caption check
    // confirms the chosen code's name was filled in.
    TRun r = RunHost("--qt XQTR37",
                     "focus ed05\n"
                     "pick [\"B2026\"]\n"
                     "key F2\n"
                     "expect ed05.Text B2026\n"
                     "expect txt05.Caption 2026年度费用预算\n"
                     "click btnCancel\n"
                     "expect ResultCode 2\n",
                     Stage(), "QT_QPA_PLATFORM=offscreen");
    EXPECT_EQ(r.Status, 0) << r.Out << r.Err << r.Transcript;
    auto events = EventLines(r.Transcript);
    size_t lookup = IndexOf(events, "\"operation\": \"F2GetData\"");
    ASSERT_NE(lookup, std::string::npos) << r.Transcript;
    // The F2GetData event records the rows the lookup answered.
    EXPECT_NE(events[lookup].find("\"answer\": [[\"B2026\", \"2026年度费用预算\"]]"), std::string::npos);
    EXPECT_NE(IndexOf(events, "\"name\": \"frmLookup\", \"event\": \"shown\""), std::string::npos);
    EXPECT_NE(IndexOf(events, "\"code\": 304"), std::string::npos);
}

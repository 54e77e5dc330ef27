// Every operation of the server object, once in process and once through the daemon on a
// loopback port: the answers must be the same either way.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/core/VariantJson.h"
#include "platform/net/RpcClient.h"
#include "server/ServerTestSupport.h"
#include "server/dmReportCounter.h"

using namespace plat;

namespace {

enum class TWay { InProcess, Daemon };

class ServerOperations : public ::testing::TestWithParam<TWay> {
protected:
    void SetUp() override {
        if (GetParam() == TWay::Daemon) daemon = std::make_unique<rcstest::TDaemonProcess>(install.Dir());
        else context = rcs::MakeServerContext(rcs::TServerSettings::FromInstallation(install.Dir()),
                                              [this](const std::string& line) { log += line + "\n"; });
    }

    // A new server object: a new connection for the daemon.
    TAutoObjectPtr Connect() {
        // On the daemon path each call opens a fresh RPC connection, so two calls give two
        // independent remote objects. In process, each call builds a new TdmReportCounter over the
        // one context made in SetUp, always passing false as its second argument.
        if (GetParam() == TWay::Daemon)
            return RpcConnectObject("127.0.0.1", daemon->Port(), rcs::kServerClassName);
        return std::make_shared<rcs::TdmReportCounter>(context, false);
    }

    // Builds the seven-element scheme record in the order [name, user, date, program, controls,
    // values, replace], the order the short-record error text names. Name and values are wide
    // variants, so non-ASCII names and CR LF values travel as text; date, program and controls are
    // fixed.
    static Variant Record(const std::string& name, const std::string& values, bool replace,
                          const std::string& user = "U001") {
        return VarArrayOf({Variant::Wide(name), Variant(user), Variant("20240305"), Variant("XQTR37"),
                           Variant("chk07.checked;ed08.text;"), Variant::Wide(values), Variant(replace)});
    }
    // Passes the record by reference and turns the answer into text: an empty text means the
    // scheme was stored, any other text is the refusal.
    static std::string Insert(TAutoObject& s, Variant record) { return s.Call("InsertConTable", {Ref(record)}).AsString(); }
    // Reads back the stored schemes of one user for program XQTR37. LoadTable has to run first,
    // because ProviderRead returns what the last load selected.
    static std::vector<std::vector<std::string>> Schemes(TAutoObject& s, const std::string& user = "U001") {
        Variant key = VarArrayOf({Variant(user), Variant("XQTR37")});
        s.Call("LoadTable", {Ref(key)});
        // The provider answer is a pair: element 0 holds the field names and element 1 the rows.
        const Variant data = s.Call("ProviderRead", {Variant("pvdConSave")});
        std::vector<std::vector<std::string>> rows;
        for (const Variant& r : data[1].Elements()) {
            rows.emplace_back();
            // Every field is flattened to text, so the booleans and dates of a row compare as
            // strings.
            for (const Variant& f : r.Elements()) rows.back().push_back(f.AsString());
        }
        return rows;
    }

    // Jobs stay as stored: these tests look at what Request keeps, not at runs.
    rcstest::TTempInstall install{"[Scheduler]\nWorkers=0\n"};
    std::unique_ptr<rcstest::TDaemonProcess> daemon;
    // Set only on the in-process path; every object that Connect creates in the same test shares
    // it and so the same store.
    std::shared_ptr<const rcs::TServerContext> context;
    std::string log;
};

}  // namespace

// Two schemes for one user and program are stored, listed, then one is renamed and the other
// deleted, with the list checked after each stage.
TEST_P(ServerOperations, SchemesAreSavedListedRenamedAndDeleted) {
    auto s = Connect();
    EXPECT_EQ(Insert(*s, Record("月报", "True\r\nA01\r\n", false)), "");
    EXPECT_EQ(Insert(*s, Record("Plan", "x", false)), "");

    const auto rows = Schemes(*s);
    ASSERT_EQ(rows.size(), 2u);
    // The row layout differs from the record layout: program comes before controls and the
    // creation date moves to the end. Rows come back with "Plan" before the non-ASCII name.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Plan", "U001", "XQTR37", "chk07.checked;ed08.text;", "x", "20240305"}));
    EXPECT_EQ(rows[1][0], "月报");
    // The values text keeps its CR LF line breaks exactly as sent.
    EXPECT_EQ(rows[1][4], "True\r\nA01\r\n");
    // Only the first and sixth field names are checked; they line up with the name and date
    // positions of each row.
    const Variant fields = s->Call("ProviderRead", {Variant("pvdConSave")})[0];
    EXPECT_EQ(fields[0].AsString(), "NCONDITION");
    EXPECT_EQ(fields[5].AsString(), "CREATE_DATE");

    // Rename and delete identify a scheme by [name, user, program]; both answer an empty text on
    // success.
    Variant from = VarArrayOf({Variant("Plan"), Variant("U001"), Variant("XQTR37")});
    Variant to = VarArrayOf({Variant("Budget"), Variant("U001"), Variant("XQTR37")});
    EXPECT_EQ(s->Call("ChangeConName", {Ref(from), Ref(to)}).AsString(), "");
    Variant gone = VarArrayOf({Variant("月报"), Variant("U001"), Variant("XQTR37")});
    EXPECT_EQ(s->Call("DeleteConTable", {Ref(gone)}).AsString(), "");
    const auto after = Schemes(*s);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0][0], "Budget");
}

// Each refused call must answer its reason and leave the same text in ErrorDescript, so the loop
// reads both and compares them with one expected string.
TEST_P(ServerOperations, SchemeErrorsAnswerTextAndBecomeTheLastError) {
    auto s = Connect();
    ASSERT_EQ(Insert(*s, Record("Plan", "one", false)), "");
    ASSERT_EQ(Insert(*s, Record("Other", "two", false)), "");
    struct Case {
        const char* what;
        std::function<Variant()> call;
        const char* expected;
    };
    // All cases run in turn against the one object that already holds "Plan" and "Other". Since
    // none of them changes the store, each later case still sees both schemes.
    const std::vector<Case> cases = {
        {"insert without replace", [&] { return Variant(Insert(*s, Record("Plan", "new", false))); },
         "a scheme named \"Plan\" already exists for user U001 and program XQTR37; choose another name or replace it"},
        {"insert with an empty name", [&] { return Variant(Insert(*s, Record("  ", "x", false))); },
         "the scheme name is empty"},
        {"insert of a short record",
         [&] {
             // Only two elements, so the record-shape check refuses it, and the message reports
             // the actual count.
             Variant r = VarArrayOf({Variant("a"), Variant("b")});
             return s->Call("InsertConTable", {Ref(r)});
         },
         "expected the scheme record [name, user, date, program, controls, values, replace], got an array of 2 elements"},
        {"rename onto an existing name",
         [&] {
             Variant a = VarArrayOf({Variant("Plan"), Variant("U001"), Variant("XQTR37")});
             Variant b = VarArrayOf({Variant("Other"), Variant("U001"), Variant("XQTR37")});
             return s->Call("ChangeConName", {Ref(a), Ref(b)});
         },
         "a scheme named \"Other\" already exists for user U001 and program XQTR37; choose another name"},
        {"rename of a missing scheme",
         [&] {
             Variant a = VarArrayOf({Variant("None"), Variant("U001"), Variant("XQTR37")});
             Variant b = VarArrayOf({Variant("New"), Variant("U001"), Variant("XQTR37")});
             return s->Call("ChangeConName", {Ref(a), Ref(b)});
         },
         "no scheme named \"None\" exists for user U001 and program XQTR37"},
        {"delete of a missing scheme",
         [&] {
             // "plan" in lower case does not match the stored "Plan", so delete looks names up
             // case-sensitively.
             Variant a = VarArrayOf({Variant("plan"), Variant("U001"), Variant("XQTR37")});
             return s->Call("DeleteConTable", {Ref(a)});
         },
         "no scheme named \"plan\" exists for user U001 and program XQTR37"},
    };
    for (const Case& c : cases) {
        // The answer is read before ErrorDescript because each call replaces the last-error text.
        EXPECT_EQ(c.call().AsString(), c.expected) << c.what;
        EXPECT_EQ(s->Call("ErrorDescript").AsString(), c.expected) << c.what;
    }
    // Nothing was changed by the refused calls.
    const auto rows = Schemes(*s);
    ASSERT_EQ(rows.size(), 2u);
    // With "Other" sorted first, rows[1] is "Plan", still holding "one": the refused insert of
    // "new" left it untouched.
    EXPECT_EQ(rows[1][4], "one");
}

// With the replace flag set, a second insert under the same name, user and program overwrites the
// first instead of being refused, so one row remains.
TEST_P(ServerOperations, InsertWithReplaceOverwrites) {
    auto s = Connect();
    ASSERT_EQ(Insert(*s, Record("Plan", "one", false)), "");
    EXPECT_EQ(Insert(*s, Record("Plan", "two", true)), "");
    const auto rows = Schemes(*s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][4], "two");
}

TEST_P(ServerOperations, PowerSqlTypeAndRequests) {
    auto s = Connect();
    const Variant power = s->Call("GetPower", {VarArrayOf({Variant("DEMO"), Variant("U001"), Variant("XQTR37"), Variant("")})});
    // Element 1 of the GetPower answer is the comma-joined rights line for the requested user and
    // program.
    EXPECT_EQ(power[1].AsString(), "DEMO,U001,XQTR37,YYYYYYYYYY");
    EXPECT_EQ(s->Call("SQLType").AsInteger(), rcs::kSqlTypeSqlite);

    // An accepted request answers an eight-character job number; a refused one answers "ERROR" and
    // sets ErrorDescript.
    const std::string job = s->Call("Request", {rcstest::MakeJobRequest()}).AsString();
    ASSERT_EQ(job.size(), 8u) << job;
    // The extra arguments make MakeJobRequest build a periodic request; on failure the reason is
    // printed next to the answer.
    const std::string periodic = s->Call("Request", {rcstest::MakeJobRequest("U001", 2, true)}).AsString();
    EXPECT_EQ(periodic.size(), 8u) << periodic << " " << s->Call("ErrorDescript").AsString();
    // The second Request1 argument is stored with the job and appears below as field 11 of the
    // newest row.
    const std::string direct = s->Call("Request1", {rcstest::MakeJobRequest(), Variant("WS-07")}).AsString();
    EXPECT_EQ(direct.size(), 8u);
    // A job request may also come as a text; anything else is refused.
    EXPECT_EQ(s->Call("Request1", {Variant::Wide("XQTR37;U001;direct")}).AsString().size(), 8u);
    EXPECT_EQ(s->Call("Request1", {Variant(5)}).AsString(), "ERROR");
    EXPECT_EQ(s->Call("ErrorDescript").AsString(), "the job request must be an array or a non-empty text, got Integer");

    // The status of a job is recorded by its report number; "ERROR" and unknown jobs change nothing.
    Variant report(direct + "0001"), messages("done; "), now = Variant::Date(45356.75);
    // A recorded status answers an empty variant. The "ERROR" and unknown numbers that follow must
    // leave every row unchanged.
    EXPECT_TRUE(s->Call("UpdateStatus1", {Ref(report), Ref(messages), Ref(now)}).IsEmpty());
    Variant error("ERROR"), unknown("99999999");
    s->Call("UpdateStatus1", {Ref(error), Ref(messages), Ref(now)});
    s->Call("UpdateStatus1", {Ref(unknown), Ref(messages), Ref(now)});

    Variant key = VarArrayOf({Variant("U001"), Variant("XQTR37")});
    s->Call("LoadTable", {Ref(key)});
    const Variant jobs = s->Call("ProviderRead", {Variant("pvdJobs")});
    // ElementCount(1) counts the rows loaded for U001 and XQTR37; three are expected.
    ASSERT_EQ(jobs[1].ElementCount(1), 3);
    // Rows are newest first, so index 0 must be the Request1 job whose status was just updated and
    // index 2 the first Request job.
    const Variant& newest = jobs[1][0];  // newest first
    EXPECT_EQ(newest[0].AsString(), direct);
    EXPECT_EQ(newest[1].AsString(), "C");
    EXPECT_EQ(newest[11].AsString(), "WS-07");
    EXPECT_EQ(newest[12].AsString(), "REPORTED");
    EXPECT_EQ(newest[13].AsString(), "done; ");
    // Field 10 is true only for the periodic job, which sits between the other two.
    EXPECT_EQ(jobs[1][1][10].AsBoolean(), true);  // the periodic job
    EXPECT_EQ(jobs[1][2][12].AsString(), "WAITING");
    EXPECT_EQ(jobs[1][2][6].AsString(), "XQTR37S.Class1");
    // Field 16 must contain the class name of field 6 in quotes.
    EXPECT_NE(jobs[1][2][16].AsString().find("\"XQTR37S.Class1\""), std::string::npos);
}

// Each case starts from a fresh valid request and breaks one element, so every reason names
// exactly one failing element by its path of indexes.
TEST_P(ServerOperations, MalformedJobRequestsAnswerErrorWithTheReason) {
    auto s = Connect();
    struct Case {
        const char* what;
        std::function<void(Variant&)> breakIt;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"not an array", [](Variant& r) { r = Variant("job"); },
         "job request must be an array of 3 elements (5 for a periodic job) from index 0, got String"},
        {"option count disagrees", [](Variant& r) { r[0][3] = Variant(3); },
         "job request element 1 (options) must have 3 elements, has 2"},
        {"user missing", [](Variant& r) { r[0][5] = Variant(""); },
         "job request element 0 (environment) element 5 (user) must not be empty"},
        {"generation code out of range", [](Variant& r) { r[0][10] = Variant(7); },
         "job request element 0 (environment) element 10 (generation code) is 7, must be between 0 and 2"},
        {"run time not a date", [](Variant& r) { r[0][11] = Variant("tomorrow"); },
         "job request element 0 (environment) element 11 (run time) must be a date-time, got String"},
        {"empty option value", [](Variant& r) { r[2][2] = Variant::Null(); },
         "job request element 2 (option values) element 2 is empty"},
        {"broken range", [](Variant& r) { r[2][1] = VarArrayOf({Variant("\x04"), Variant("20240101")}); },
         "job request element 2 (option values) element 1 is a range and must hold [#4, begin, end], has 2 elements"},
        {"lower-case kind without period", [](Variant& r) { r[0][9] = Variant("r"); },
         "job request element 0 (environment) element 9 (job kind) is in lower case, which marks a periodic job, but the request has no period"},
    };
    // The object is reused across cases, so each ErrorDescript check must follow its own Request
    // call.
    for (const Case& c : cases) {
        Variant request = rcstest::MakeJobRequest();
        c.breakIt(request);
        EXPECT_EQ(s->Call("Request", {request}).AsString(), "ERROR") << c.what;
        EXPECT_EQ(s->Call("ErrorDescript").AsString(), c.reason) << c.what;
    }
    // Elements 3 and 4 exist only in a periodic request, so these two checks start from the
    // periodic form instead of the loop's request.
    Variant periodic = rcstest::MakeJobRequest("U001", 2, true);
    // Weekday 9 is outside 0 to 6, and the reason spells out every index from element 3 down to
    // the failing value.
    periodic[3][2] = VarArrayOf({Variant(1), VarArrayOf({Variant("1"), Variant(9)})});
    EXPECT_EQ(s->Call("Request", {periodic}).AsString(), "ERROR");
    EXPECT_EQ(s->Call("ErrorDescript").AsString(),
              "job request element 3 (period) element 2 (cycle) element 1 element 1 (weekday) is 9, must be between 0 and 6");
    periodic = rcstest::MakeJobRequest("U001", 2, true);
    // The dynamic-field text is a row of fields joined by a separator byte; its last field names
    // option index 5, which this request does not have.
    periodic[4][1] = Variant(std::string("1\x03") + "ed2\x03Y\x03" + "0\x03" + "0\x03" + "0\x03" + "0\x03" + "D\x03" + "5");
    EXPECT_EQ(s->Call("Request", {periodic}).AsString(), "ERROR");
    EXPECT_EQ(s->Call("ErrorDescript").AsString(),
              "job request element 4 (dynamic fields) element 1 names option index \"5\", which is not an option of this request");
}

// An unknown member or provider throws EOleException on both paths instead of answering an error
// text.
TEST_P(ServerOperations, UnknownMembersAndProvidersRaise) {
    auto s = Connect();
    EXPECT_THROW(s->Call("DropAllTables"), EOleException);
    try {
        s->Call("ProviderRead", {Variant("pvdSecret")});
        // Reached only when no exception was thrown.
        FAIL();
    } catch (const EOleException& e) {
        // The message names the refused provider and lists the two providers offered.
        EXPECT_EQ(std::string(e.what()), "ProviderRead: this server has no provider \"pvdSecret\"; it offers pvdConSave and pvdJobs");
    }
    // The object still answers after failed calls.
    EXPECT_EQ(s->Call("SQLType").AsInteger(), rcs::kSqlTypeSqlite);
}

// Two connections store schemes for different users; loads and last errors must not leak from one
// to the other.
TEST_P(ServerOperations, TwoConnectionsKeepTheirOwnState) {
    auto a = Connect();
    auto b = Connect();
    ASSERT_EQ(Insert(*a, Record("A-plan", "x", false, "U001")), "");
    ASSERT_EQ(Insert(*b, Record("B-plan", "y", false, "U002")), "");
    Variant keyA = VarArrayOf({Variant("U001"), Variant("XQTR37")});
    Variant keyB = VarArrayOf({Variant("U002"), Variant("XQTR37")});
    a->Call("LoadTable", {Ref(keyA)});
    b->Call("LoadTable", {Ref(keyB)});
    EXPECT_EQ(a->Call("ProviderRead", {Variant("pvdConSave")})[1][0][0].AsString(), "A-plan");
    EXPECT_EQ(b->Call("ProviderRead", {Variant("pvdConSave")})[1][0][0].AsString(), "B-plan");

    // Repeats a's first insert exactly, so it is refused as a duplicate; a non-empty answer is the
    // refusal.
    EXPECT_EQ(Insert(*a, Record("A-plan", "x", false, "U001")).empty(), false);
    EXPECT_NE(a->Call("ErrorDescript").AsString(), "");
    // b made no failing call, so its ErrorDescript stays empty even though a's is set.
    EXPECT_EQ(b->Call("ErrorDescript").AsString(), "");
}

TEST_P(ServerOperations, SettingRightsNeedsAnAdministrativeConnection) {
    auto s = Connect();
    Variant entry = VarArrayOf({Variant("*"), Variant("U001"), Variant("*"), Variant("NNNNNNNN")});
    // This ordinary connection is refused: SetPower answers a non-empty text.
    EXPECT_NE(s->Call("SetPower", {Ref(entry)}).AsString(), "");
    const Variant power = s->Call("GetPower", {VarArrayOf({Variant("DEMO"), Variant("U001"), Variant("XQTR37"), Variant("")})});
    // The rights line matches the one seen before, so the refused entry changed nothing.
    EXPECT_EQ(power[1].AsString(), "DEMO,U001,XQTR37,YYYYYYYYYY");
}

// The literal codes of the periodic arrays come as integers or as their texts from other clients.
TEST_P(ServerOperations, PeriodicCodesMayBeIntegersOrNumericTexts) {
    auto s = Connect();
    struct Case {
        const char* what;
        Variant cycle;  // request element 3 element 2
        Variant range;  // request element 3 element 3
        const char* reason;  // "" when accepted
    };
    // A daily cycle whose style code comes as the text "0"; it is reused by several cases.
    const Variant daily = VarArrayOf({Variant("0"), Variant("1")});
    // An open-ended range whose kind is the integer 0.
    const Variant open = VarArrayOf({Variant("20240306"), Variant(0)});
    const std::vector<Case> cases = {
        {"daily style as text", daily, open, ""},
        {"monthly by weekday, codes as texts", VarArrayOf({Variant(2), VarArrayOf({Variant(1), Variant("1"), Variant("4"), Variant("5")})}), open, ""},
        {"range kind as text", daily, VarArrayOf({Variant("20240320"), Variant("0")}), ""},
        {"weekly weekday as text", VarArrayOf({Variant(1), VarArrayOf({Variant("2"), Variant("6")})}), VarArrayOf({Variant("20240320"), Variant("2"), Variant("20241231")}), ""},
        {"style text out of range", VarArrayOf({Variant("4"), Variant("1")}), open,
         "job request element 3 (period) element 2 (cycle) element 0 (style) is \"4\", must be a whole number between 0 and 3"},
        {"weekday not a number", VarArrayOf({Variant(1), VarArrayOf({Variant("2"), Variant("Fri")})}), open,
         "job request element 3 (period) element 2 (cycle) element 1 element 1 (weekday) is \"Fri\", must be a whole number between 0 and 6"},
        {"range kind a double", daily, VarArrayOf({Variant("20240320"), Variant(1.5)}),
         "job request element 3 (period) element 3 (range) element 1 (kind) must be an integer or its text, got Double"},
    };
    for (const Case& c : cases) {
        Variant request = rcstest::MakeJobRequest("U001", 2, true);
        request[3][2] = c.cycle;
        request[3][3] = c.range;
        const std::string answer = s->Call("Request", {request}).AsString();
        // An empty reason marks a case that must be accepted with an eight-character job number.
        if (std::string(c.reason).empty()) {
            EXPECT_EQ(answer.size(), 8u) << c.what << ": " << s->Call("ErrorDescript").AsString();
        } else {
            EXPECT_EQ(answer, "ERROR") << c.what;
            EXPECT_EQ(s->Call("ErrorDescript").AsString(), c.reason) << c.what;
        }
    }
}

// What is stored can always be read back over the wire: texts must be UTF-8 and date-times of
// the years 1 to 9999 wherever they enter.
TEST_P(ServerOperations, InvalidTextsAndDatesAreRefusedWhereTheyEnter) {
    auto s = Connect();
    // In process the operation refuses it; a remote client's frame never gets that far.
    try {
        // The byte 0xFF never occurs in UTF-8. In process the operation refuses the argument,
        // while over the daemon the client's encoding step refuses it first, hence the two
        // expected texts.
        Insert(*s, Record("bad", std::string("value \xFF"), false));
        FAIL() << "invalid UTF-8 was accepted";
    } catch (const EOleException& e) {
        const std::string expected = GetParam() == TWay::InProcess ? "argument 1 holds a text that is not valid UTF-8"
                                                                   : "text is not valid UTF-8";
        EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }
    // The refused insert stored nothing for U001.
    EXPECT_TRUE(Schemes(*s).empty());

    Variant request = rcstest::MakeJobRequest();
    // A day count of 1e300 lies far beyond the year 9999; Request throws instead of answering
    // "ERROR", yet still sets ErrorDescript.
    request[2][2] = Variant::Date(1e300);
    EXPECT_THROW(s->Call("Request", {request}), EOleException);
    EXPECT_NE(s->Call("ErrorDescript").AsString().find("a date-time outside the years 1 to 9999"), std::string::npos);
    request[2][2] = Variant::Date(std::numeric_limits<double>::quiet_NaN());
    EXPECT_THROW(s->Call("Request", {request}), EOleException);

    // The creation date of a scheme must be a date.
    for (const char* date : {"2024-99-99", "", "20240230", "2024031"}) {
        Variant r = Record("dated", "v", false);
        r[2] = Variant(date);
        EXPECT_EQ(Insert(*s, r), std::string("the creation date \"") + date + "\" is not a date \"YYYYMMDD\"") << date;
    }
    Variant leap = Record("dated", "v", false);
    // 2024 is a leap year, so 29 February is a real date and the insert is accepted.
    leap[2] = Variant("20240229");
    EXPECT_EQ(Insert(*s, leap), "");

    // UpdateStatus1 only logs what it cannot record: a time that is no date changes nothing.
    const std::string job = s->Call("Request", {rcstest::MakeJobRequest()}).AsString();
    // NaN, 1e300 and an infinite date cannot be recorded; UpdateStatus1 must neither throw nor
    // change the job.
    for (const Variant& time : {Variant(std::numeric_limits<double>::quiet_NaN()), Variant(1e300),
                                Variant::Date(std::numeric_limits<double>::infinity())}) {
        Variant jobText(job), messages("done");
        Variant t = time;
        EXPECT_NO_THROW(s->Call("UpdateStatus1", {Ref(jobText), Ref(messages), Ref(t)}));
    }
    Variant key = VarArrayOf({Variant("U001"), Variant("XQTR37")});
    s->Call("LoadTable", {Ref(key)});
    const Variant jobs = s->Call("ProviderRead", {Variant("pvdJobs")});
    // Only one job is listed because both out-of-range requests above threw before storing.
    ASSERT_EQ(jobs[1].ElementCount(1), 1);
    // The job keeps its first status after the refused updates.
    EXPECT_EQ(jobs[1][0][12].AsString(), "WAITING");
}

// A store failure reaches the client with SQLite's reason but without the server's file names.
TEST_P(ServerOperations, StoreFailuresDoNotShowTheServersPaths) {
    // The first request makes sure RC_JOB has its row in sqlite_sequence before the row is raised.
    auto s = Connect();
    ASSERT_EQ(s->Call("Request", {rcstest::MakeJobRequest()}).AsString().size(), 8u);
    sqlite3* db = nullptr;
    // The store file is opened beside the server, with a five-second busy timeout so the update
    // waits for any lock the server holds.
    ASSERT_EQ(sqlite3_open(install.Path("Data/ReportCounterS.db").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    // Job numbers used up: the store refuses the next job.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE sqlite_sequence SET seq=99999999 WHERE name='RC_JOB'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(s->Call("Request", {rcstest::MakeJobRequest()}).AsString(), "ERROR");
    const std::string reason = s->Call("ErrorDescript").AsString();
    EXPECT_NE(reason.find("the eight-digit job numbers are used up"), std::string::npos) << reason;
    // The reason must keep SQLite's cause but leave out the installation directory and the
    // database file name.
    EXPECT_EQ(reason.find(install.Dir()), std::string::npos) << reason;
    EXPECT_EQ(reason.find("ReportCounterS.db"), std::string::npos) << reason;
}

// Server objects made one after another in a process reuse the opened store of the one before; a
// store file replaced meanwhile is opened afresh, never read through the old connection.
TEST(ServerObjectStores, AReplacedStoreFileIsOpenedAfresh) {
    // Objects are built directly from one context, so this test runs in process only.
    rcstest::TTempInstall install("[Scheduler]\nWorkers=0\n");
    auto context = rcs::MakeServerContext(rcs::TServerSettings::FromInstallation(install.Dir()), [](const std::string&) {});
    auto insert = [](TAutoObject& s, const std::string& name) {
        Variant record = VarArrayOf({Variant(name), Variant("U001"), Variant("20240305"), Variant("XQTR37"),
                                     Variant("ed05.text;"), Variant("B2026;"), Variant(false)});
        return s.Call("InsertConTable", {Ref(record)}).AsString();
    };
    auto names = [](TAutoObject& s) {
        Variant key = VarArrayOf({Variant("U001"), Variant("XQTR37")});
        s.Call("LoadTable", {Ref(key)});
        std::vector<std::string> out;
        const Variant data = s.Call("ProviderRead", {Variant("pvdConSave")});
        for (const Variant& r : data[1].Elements()) out.push_back(r[0].AsString());
        return out;
    };
    {
        // Each block ends its object before the next one is made.
        rcs::TdmReportCounter first(context, false);
        EXPECT_EQ(insert(first, "one"), "");
    }
    {
        // The second object, on the same context, sees "one" stored by the first.
        rcs::TdmReportCounter second(context, false);  // the first one's store
        EXPECT_EQ(names(second), std::vector<std::string>{"one"});
        EXPECT_EQ(insert(second, "two"), "");
    }
    // Removes the database together with its WAL and shared-memory side files.
    for (const char* suffix : {"", "-wal", "-shm"}) rcstest::fs::remove(install.Path(std::string("Data/ReportCounterS.db") + suffix));
    rcs::TdmReportCounter third(context, false);
    // The third object finds no schemes, so it opened the new, empty file.
    EXPECT_EQ(names(third), std::vector<std::string>{});
    EXPECT_EQ(insert(third, "three"), "");
    EXPECT_EQ(names(third), std::vector<std::string>{"three"});
    // Storing "three" created the database file again.
    EXPECT_TRUE(rcstest::fs::exists(install.Path("Data/ReportCounterS.db")));
}

// The canonical JSON form has no text for dates outside the years 1 to 9999; converting one is
// refused instead of producing a text nobody can read back.
TEST(VariantJsonInput, TextsMustBeUtf8) {
    // A valid non-ASCII JSON string converts to the same text.
    EXPECT_EQ(VariantFromJson("\"值\"").AsString(), "值");
    // Each of these strings must throw EConvertError instead of giving a variant.
    for (const char* bad : {"\"\xFF\"", "\"\xC0\xAF\"", "\"\xE5\x80\"", "\"\xED\xA0\x80\""})
        EXPECT_THROW(VariantFromJson(bad), EConvertError) << bad;
}

TEST(VariantJsonInput, OutOfRangeDatesAreRefused) {
    // Day -693593 is the first instant of year 1 and 2958465.5 is noon of 31 December 9999, the
    // two ends of the allowed span.
    EXPECT_EQ(VariantToJson(Variant::Date(-693593)), "{\"$date\": \"0001-01-01T00:00:00.000\"}");
    EXPECT_EQ(VariantToJson(Variant::Date(2958465.5)), "{\"$date\": \"9999-12-31T12:00:00.000\"}");
    // Each value lies beyond that span, including the one day just before -693593 and the one day
    // just after 2958465, so each must throw.
    for (double d : {1e300, -1e300, -693594.0, 2958466.0})
        EXPECT_THROW(VariantToJson(Variant::Date(d)), EConvertError) << d;
}

// Runs every TEST_P twice; the name generator adds the suffix InProcess or Daemon to each test
// name.
INSTANTIATE_TEST_SUITE_P(Ways, ServerOperations, ::testing::Values(TWay::InProcess, TWay::Daemon),
                         [](const auto& info) { return info.param == TWay::InProcess ? "InProcess" : "Daemon"; });

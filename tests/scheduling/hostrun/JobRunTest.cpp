// Queued, timed and periodic jobs submitted through the staged erp-host (headless, scripted): the
// transcript's Request call carries exactly the job request the option form builds.
#include <sstream>
#include <string>

#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"
#include "support/HostRun.h"

namespace {

using namespace plat;

// Puts `line` first into a section of the copy's OrreryS.ini (the first of two equal keys wins).
void SetServerKey(const std::filesystem::path& install, const std::string& section, const std::string& line) {
    const std::filesystem::path file = install / "OrreryS.ini";
    std::string text = xqtest::ReadFile(file);
    const std::string header = "[" + section + "]";
    const size_t at = text.find(header);
    if (at == std::string::npos) text += "\n" + header + "\n" + line + "\n";
    else text.insert(at + header.size(), "\n" + line);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

class JobRun : public xqtest::HostRunTest {
protected:
    void SetUp() override {
        xqtest::HostRunTest::SetUp();
        // Jobs are stored, not run: this test looks at what was submitted. Tests run at once:
        // no web report service on the sample's port.
        SetServerKey(Install(), "Scheduler", "Workers=0");
        SetServerKey(Install(), "WebReport", "Enabled=N");
    }

    // Runs the script and answers the argument of the transcript's only Request call.
    Variant SubmittedRequest(const std::string& script) {
        EXPECT_EQ(Run(script), 0) << output;
        std::istringstream in(transcript);
        std::string line, found;
        int requests = 0;
        while (std::getline(in, line)) {
            if (line.find("\"kind\": \"server\", \"operation\": \"Request\",") == std::string::npos) continue;
            ++requests;
            found = line;
        }
        EXPECT_EQ(requests, 1) << output;
        if (found.empty()) return Variant();
        const std::string argsKey = "\"args\": ", answerKey = ", \"answer\": ";
        const size_t a = found.find(argsKey) + argsKey.size();
        const size_t b = found.rfind(answerKey);
        // The server took it: the answer is a job number.
        const std::string answer = found.substr(b + answerKey.size(), 10);
        EXPECT_TRUE(answer.size() == 10 && answer.front() == '"' && answer.back() == '"' &&
                    answer.find_first_not_of("0123456789", 1) == 9)
            << found;
        return VariantFromJson(found.substr(a, b - a))[0];
    }

    // The environment as expected, the two moments left out (checked by the tests).
    static std::string Environment(const Variant& env, const char* kind, int code) {
        EXPECT_EQ(env.LowBound(1), 1);
        EXPECT_EQ(env.HighBound(1), 14);
        Variant expected = env;
        expected[7] = Variant("now");
        expected[11] = Variant("when");
        EXPECT_EQ(VariantToJson(expected),
                  std::string(R"({"$array": ["XQTR37", 14, 13, "C01", "U001", "DB1", "now", "XQTR37S.Class1", ")") +
                      kind + "\", " + std::to_string(code) + R"(, "when", "", 1, "A"], "low": 1})");
        return FormatDateTime("yyyy-mm-dd hh:nn:ss", env[11].AsDate());
    }
};

const char kConditions[] = "type ed05 B2026\n";

TEST_F(JobRun, QueuedTimedAndPeriodic) {
    // Queued: generated when the queue reaches it, stamped with the moment of building.
    Variant r = SubmittedRequest(std::string(kConditions) + "answer OK\nclick btnOk\n");
    ASSERT_TRUE(r.IsArray());
    EXPECT_EQ(r.HighBound(1), 2);
    Environment(r[0], "R", 0);
    EXPECT_EQ(VariantToJson(r[0][11]), VariantToJson(r[0][7]));
    EXPECT_EQ(r[2][5].AsString(), "B2026");
    const std::string options = VariantToJson(r[1]);

    // At a given date and time.
    r = SubmittedRequest(std::string(kConditions) +
                         "set pgOption.ActivePage tsOption2\n"
                         "click rdoExceptTime\n"
                         "set edDate.Text 2024/03/05\n"
                         "set edHour.Text 8\n"
                         "set edMin.Text 5\n"
                         "set edSec.Text 0\n"
                         "answer OK\nclick btnOk\n");
    ASSERT_TRUE(r.IsArray());
    EXPECT_EQ(r.HighBound(1), 2);
    EXPECT_EQ(Environment(r[0], "R", 2), "2024-03-05 08:05:00");
    EXPECT_EQ(VariantToJson(r[1]), options);

    // Weekly on Fridays from Wednesday 6 March 2024 at 08:30: first run Friday the 8th.
    r = SubmittedRequest(std::string(kConditions) +
                         "click btnPeriod\n"
                         "set sePeriodHour.Text 8\n"
                         "set sePeriodMin.Text 30\n"
                         "click rdoEveryWeek\n"
                         "set cboDayofWeek.ItemIndex 5\n"
                         "set meStartDate.Text 2024/03/06\n"
                         "answer OK\nclick btnOk\n");
    ASSERT_TRUE(r.IsArray());
    EXPECT_EQ(r.HighBound(1), 4);
    EXPECT_EQ(Environment(r[0], "r", 2), "2024-03-08 08:30:00");
    EXPECT_EQ(VariantToJson(r[1]), options);
    EXPECT_EQ(VariantToJson(r[3]), R"(["Y", "08:30", [1, ["1", 5]], ["20240306", 0]])");
    EXPECT_EQ(VariantToJson(r[4]), "[0]");  // this report has no date conditions of its own
}

// With the notification switch checked, the job's environment carries the recipients document
// the switch installs (element 12): the user who submits, told on screen.
TEST_F(JobRun, TheNotificationSwitchSendsTheRecipients) {
    const Variant r = SubmittedRequest(std::string(kConditions) +
                                       "set pgOption.ActivePage tsOption2\n"
                                       "click chkNotify\n"
                                       "answer OK\nclick btnOk\n");
    ASSERT_TRUE(r.IsArray());
    EXPECT_EQ(r[0][12].AsString(),
              R"(<?xml version="1.0" encoding="GB2312"?><Root><R1 ID="U001" Name="" Type="5" Msg="YNN"/></Root>)");
    // The server was told to run nothing here: erp-host records the job as it stands and does not wait.
    EXPECT_NE(transcript.find(R"("kind": "job", "job": ")"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find(R"("status": "WAITING")"), std::string::npos) << transcript;
}

}  // namespace

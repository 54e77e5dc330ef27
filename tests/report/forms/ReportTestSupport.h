#pragma once
// Fixtures of the report form tests, on top of the job layer's fixture (a throw-away installation
// with the real application server in process behind a recording proxy, and a test host object):
// a host answering the report's master-data look-ups and lookup windows from tables the test
// fills, a test queue manager and a test code tree registered by class name, and a server proxy
// whose Request1 answer a test may force.
#include <optional>

#include "report/BaseRpt.h"
#include "report/XQTR37CF.h"
#include "scheduling/SchedulingTestSupport.h"

namespace rpttest {

using namespace plat;
using namespace qm;
using namespace schedtest;

// Master-data rows by "LOOKUP/SUB/key|key" (exact keys first) or "LOOKUP/SUB" (any keys); a
// missing entry is "not found". Lookup windows answer F2Answers in order (then nothing).
class TReportHost : public TTestHost {
public:
    std::map<std::string, Variant> Rows;
    std::vector<Variant> F2Answers;
    std::vector<Variant> F2Requests;
    std::vector<std::string> Checked;  // "LOOKUP/SUB/keys" of every check, in order
    bool WantLog = false;

    TReportHost() {
        auto check = [this](TAutoArgs& a) {
            const std::string lookup = a[0].AsString() + "/" + a[1].AsString();
            std::string keys;
            if (a[3].IsArray())
                for (int i = a[3].LowBound(); i <= a[3].HighBound(); ++i) keys += (i ? "|" : "") + VarToStr(a[3][i]);
            Checked.push_back(lookup + "/" + keys);
            if (lookup == "ADMMB/01") {
                a.Out(4) = VarArrayOf({Variant("费用预算表"), Variant(""), Variant(""), Variant(""),
                                       Variant(WantLog ? "Y" : "N")});
                return Variant(true);
            }
            auto it = Rows.find(lookup + "/" + keys);
            if (it == Rows.end()) it = Rows.find(lookup);
            if (it == Rows.end()) return Variant(false);
            a.Out(4) = it->second;
            return Variant(true);
        };
        RegisterMethod("CheckValue", check);
        RegisterMethod("QueryData", check);
        RegisterMethod("GetFileList", [](TAutoArgs&) { return Variant(""); });
        RegisterMethod("F2GetData", [this](TAutoArgs& a) {
            F2Requests.push_back(a[0]);
            if (F2Answers.empty()) return Variant();
            Variant answer = F2Answers.front();
            F2Answers.erase(F2Answers.begin());
            return answer;
        });
    }
};

// The server proxy with a Request1 answer a test may force (std::nullopt: the real server).
class TReportServer : public TRecordingServer {
public:
    using TRecordingServer::TRecordingServer;
    std::optional<Variant> Request1Answer;
    bool Request1Raises = false;
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const TCall& c : Calls) n.push_back(c.Name);
        return n;
    }
    const TCall* Last(const std::string& name) const {
        for (auto it = Calls.rbegin(); it != Calls.rend(); ++it)
            if (SameText(it->Name, name)) return &*it;
        return nullptr;
    }

protected:
    Variant DoInvoke(const std::string& name, TInvokeKind kind, TVarArgs args) override {
        if (SameText(name, "Request1") && (Request1Answer || Request1Raises)) {
            TCall call{name, {}};
            for (const TVarArg& a : args) call.Args.push_back(a.Value());
            Calls.push_back(call);
            if (Request1Raises) throw EOleException("the server went away");
            return *Request1Answer;
        }
        return TRecordingServer::DoInvoke(name, kind, args);
    }
};

// "QueueManagerC.Class1" of the tests: OpenReport records its argument and whether the wait
// window was showing at that moment, and answers Answer.
struct TQueueManagerLog {
    std::vector<Variant> Opened;
    std::vector<bool> WaitWindowShown;
    int Answer = 0;
    TfrmBaseRpt* Form = nullptr;
};

class TTestQueueManager : public TDispatchObject {
public:
    explicit TTestQueueManager(TQueueManagerLog* log) : TDispatchObject("QueueManagerC.Class1") {
        RegisterMethod("OpenReport", [log](TAutoArgs& a) {
            log->Opened.push_back(a[0]);
            log->WaitWindowShown.push_back(log->Form && log->Form->RunningWin && log->Form->RunningWin->Visible() &&
                                           log->Form->RunningWin->Animate1->Active());
            return Variant(int32_t(log->Answer));
        });
    }
};

// "CodeWinC.Class1" of the tests: ShowTree records its argument and answers Code.
struct TCodeTreeLog {
    std::vector<Variant> Asked;
    std::string Code;
};

class TTestCodeTree : public TDispatchObject {
public:
    explicit TTestCodeTree(TCodeTreeLog* log) : TDispatchObject("CodeWinC.Class1") {
        RegisterMethod("ShowTree", [log](TAutoArgs& a) {
            log->Asked.push_back(a[0]);
            return Variant(log->Code);
        });
    }
};

class ReportFixture : public SchedulingFixture {
protected:
    void SetUp() override {
        SchedulingFixture::SetUp();
        Rpt = std::make_shared<TReportServer>(TAutoObjectPtr(Server));
        Server = Rpt;  // the class registration hands out the current Server
        Reports = std::make_shared<TReportHost>();
        Host = Reports;
        RegisterAutoClass("QueueManagerC.Class1", [this] { return std::make_shared<TTestQueueManager>(&Queue); });
        RegisterAutoClass("CodeWinC.Class1", [this] { return std::make_shared<TTestCodeTree>(&Tree); });
        AnswerDialogs("OK");
    }
    void TearDown() override {
        // The lookup requests hold the host object itself (element 17): drop them, or the host
        // keeps itself alive.
        Reports->F2Requests.clear();
        UnregisterAutoClass("QueueManagerC.Class1");
        UnregisterAutoClass("CodeWinC.Class1");
        SchedulingFixture::TearDown();
    }

    TfrmXQTR37* OpenReport() {
        auto* f = Open<TfrmXQTR37>();
        Queue.Form = f;
        return f;
    }

    // Texts of the dialogs that start with the prefix.
    std::vector<std::string> DialogsStartingWith(const std::string& prefix) const {
        std::vector<std::string> r;
        for (const std::string& t : DialogTexts())
            if (t.rfind(prefix, 0) == 0) r.push_back(t);
        return r;
    }

    std::shared_ptr<TReportServer> Rpt;
    std::shared_ptr<TReportHost> Reports;
    TQueueManagerLog Queue;
    TCodeTreeLog Tree;
};

}  // namespace rpttest

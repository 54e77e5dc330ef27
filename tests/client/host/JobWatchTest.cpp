// What erp-host reads from the module's Request calls to follow a run's jobs, and the web report
// address it names for a finished one.
#include <gtest/gtest.h>

#include "client/host/JobWatch.h"
#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"

using namespace plat;

namespace {

// A Request call's arguments as the observer sees them: [request], the environment from 1.
Variant RequestArgs(const char* kind, const Variant& code, const char* layout = "B") {
    Variant env = VarArrayCreate({1, 14});
    env[1] = Variant("XQTR37");
    env[9] = Variant(kind);
    env[10] = code;
    env[14] = Variant(layout);
    return VarArrayOf({VarArrayOf({env, Variant(), Variant()})});
}

TEST(JobWatch, OnlyJobsDueNowAreWaitedFor) {
    const struct {
        Variant Args;
        Variant Answer;
        const char* JobNo;
        bool DueNow;
        const char* Layout;
    } cases[] = {
        {RequestArgs("R", Variant(0)), Variant("00000042"), "00000042", true, "B"},     // the queue
        {RequestArgs("R", Variant(1)), Variant("00000043"), "00000043", true, "B"},     // at once
        {RequestArgs("R", Variant("1"), "D"), Variant("00000044"), "00000044", true, "D"},
        {RequestArgs("R", Variant(2)), Variant("00000045"), "00000045", false, "B"},    // at a time
        {RequestArgs("r", Variant(2)), Variant("00000046"), "00000046", false, "B"},    // periodic
        {RequestArgs("R", Variant(0)), Variant("ERROR"), "", false, ""},                // refused
        {RequestArgs("R", Variant(0)), Variant(42), "", false, ""},
        {VarArrayOf({Variant("not a request")}), Variant("00000047"), "00000047", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(VariantToJson(c.Args) + " -> " + VariantToJson(c.Answer));
        const host::TSubmittedJob job = host::SubmittedJobOf(c.Args, c.Answer);
        EXPECT_EQ(job.JobNo, c.JobNo);
        EXPECT_EQ(job.DueNow, c.DueNow);
        EXPECT_EQ(job.Layout, c.Layout);
    }
}

TEST(JobWatch, TheViewerAddressIsBuiltAsTheReportFormBuildsIt) {
    const double now = EncodeDate(2026, 12, 12) + EncodeTime(9, 30, 0, 0);
    EXPECT_EQ(host::ViewerAddress("http://127.0.0.1:2280/WebReport", "U001", "C01", "DB1", "936", "XQTR37", "B",
                                  "00000042", 1, now),
              "http://127.0.0.1:2280/WebReport/Server/ReportView.aspx?UserID=U001&CompanyID=C01&DbName=DB1"
              "&Culture=zh-CHS&ReportID=XQTR37&ExtName=B&MainTable=XQTR3700000042000000420001B&IsPageBreak='N'"
              "&SendKey=20261212093000");
    // The culture follows the interface code page; a periodic job's later run has its own number.
    const std::string en = host::ViewerAddress("S", "U001", "C01", "DB1", "437", "XQTR37", "A", "00000042", 12, now);
    EXPECT_NE(en.find("&Culture=en&"), std::string::npos) << en;
    EXPECT_NE(en.find("&MainTable=XQTR3700000042000000420012A&"), std::string::npos) << en;
    EXPECT_NE(host::ViewerAddress("S", "U001", "C01", "DB1", "950", "XQTR37", "A", "00000042", 1, now).find("&Culture=zh-CHT&"),
              std::string::npos);
}

}  // namespace

// The host's windows through the services that open them: the lookup window (single, multiple,
// cancelled, starting from the caller's text), the date picker (Republic-of-China years) and
// the code tree, each answered by a modal driver acting as the person at the screen.
#include <gtest/gtest.h>

#include "client/host/CodeTree.h"
#include "client/host/DatePicker.h"
#include "client/host/LookupWindow.h"
#include "platform/core/Exceptions.h"
#include "platform/forms/Controls.h"
#include "client/host/HostTestSupport.h"

using namespace plat;
using namespace hosttest;

namespace {

// The 19-element lookup request as the option form builds it.
Variant LookupRequest(const std::string& id, const std::string& sub, const Variant& keys, bool multi,
                      const std::string& text) {
    return VarArrayOf({Variant(id), Variant(sub), keys, Variant(multi), Variant(text), Variant("C01"), Variant("DB1"),
                       Variant(0), Variant(1), Variant(false), Variant(0), Variant(""), Variant(""), Variant(""),
                       Variant(""), Variant(true), Variant(true), Variant(), Variant("U001")});
}

Variant Keys(const std::string& k) { return VarArrayOf({Variant(k)}); }

}  // namespace

TEST(HostLookupWindow, SingleChoiceStartsAtTheCallersTextAndAnswersTheRowList) {
    auto app = SampleApp();
    std::string caption;
    int rows = 0;
    TDriver driver([&](TCustomForm& f) {
        auto& w = dynamic_cast<host::TfrmLookup&>(f);
        caption = w.Caption();
        rows = w.RowCount();
        PressKey(VK_RETURN, {}, w.edFind);  // take the row the search text moved to
    });
    Variant answer = app->F2GetData(LookupRequest("CMSME", "01", Keys(""), false, "华南"));
    EXPECT_EQ(caption, "部门信息查询");
    EXPECT_EQ(rows, 14);
    ASSERT_TRUE(answer.IsArray());
    ASSERT_EQ(answer.ElementCount(), 1);  // every caller reads the first row
    EXPECT_EQ(answer[0][0].AsString(), "5200");
    EXPECT_EQ(answer[0][1].AsString(), "华南销售组");
    EXPECT_EQ(answer[0].ElementCount(), 2);  // the answered columns; parent and manager only shown
}

TEST(HostLookupWindow, MultipleChoiceAnswersEveryCheckedRowInListOrder) {
    auto app = SampleApp();
    TDriver driver([&](TCustomForm& f) {
        auto& w = dynamic_cast<host::TfrmLookup&>(f);
        EXPECT_TRUE(w.Multi());
        w.ChooseKeys({"U003", "U001"});
        ClickAt(w.btnOk, 5, 5);
    });
    Variant answer = app->F2GetData(LookupRequest("QMBMA", "04", Keys(""), true, ""));
    ASSERT_EQ(answer.ElementCount(), 2);
    EXPECT_EQ(answer[0][0].AsString(), "U001");
    EXPECT_EQ(answer[0].ElementCount(), 4);  // [user, name, mobile, mail] as the recipients grid reads
    EXPECT_EQ(answer[0][3].AsString(), "u001@huayuan.example");
    EXPECT_EQ(answer[1][0].AsString(), "U003");
}

TEST(HostLookupWindow, CancelledOrEmptyAnswersNothing) {
    auto app = SampleApp();
    {
        TDriver driver([](TCustomForm& f) { PressKey(VK_ESCAPE, {}, dynamic_cast<host::TfrmLookup&>(f).edFind); });
        EXPECT_TRUE(app->F2GetData(LookupRequest("OMSMG", "01", Keys(""), false, "")).IsEmpty());
    }
    {
        TDriver driver([](TCustomForm& f) {
            auto& w = dynamic_cast<host::TfrmLookup&>(f);
            EXPECT_THROW(w.ChooseKeys({"NOPE"}), Exception);
            EXPECT_THROW(w.ChoosePositions({0, 1}), Exception);  // single choice
            w.SetModalResult(mrCancel);
        });
        EXPECT_TRUE(app->F2GetData(LookupRequest("CMSMF", "01", Keys(""), false, "")).IsEmpty());
    }
    // A lookup the company does not define is an error the form turns into "nothing chosen".
    EXPECT_THROW(app->F2GetData(LookupRequest("NOSUCH", "01", Keys(""), false, "")), Exception);
}

TEST(HostLookupWindow, FootersAreListedByTheirKindKey) {
    auto app = SampleApp();
    std::vector<std::string> keys;
    TDriver driver([&](TCustomForm& f) {
        auto& w = dynamic_cast<host::TfrmLookup&>(f);
        for (int r = 0; r < w.RowCount(); ++r) keys.push_back(w.KeyOf(r));
        w.ChoosePositions({1});
        w.SetModalResult(mrOk);
    });
    Variant answer = app->F2GetData(LookupRequest("CMSMS", "01", Keys("2"), false, ""));
    EXPECT_EQ(keys, (std::vector<std::string>{"S01", "S02", "S03"}));
    // [code, name, line 1, line 2, line 3]: the form takes 0 and 2..4.
    EXPECT_EQ(answer[0][0].AsString(), "S02");
    EXPECT_EQ(answer[0][2].AsString(), "经办：");
}

TEST(HostDatePicker, AnswersYYYYMMDDAndShowsRepublicOfChinaYears) {
    auto app = SampleApp();
    Variant f2 = OleCall(Variant(std::static_pointer_cast<TAutoObject>(app)), "Com_F2Window");
    std::string month, field;
    TDriver driver([&](TCustomForm& f) {
        auto& p = dynamic_cast<host::TfrmDatePicker&>(f);
        month = p.lblMonth->Caption();
        field = p.edDate->Text();
        ClickAt(p.btnNextMonth, 3, 3);  // to January 2027, same day
        p.SetModalResult(mrOk);
    });
    Variant answer = OleCall(f2, "ShowInputDay", {VarArrayOf({Variant(true), Variant("20261212"), Variant("DB1")})});
    EXPECT_EQ(month, "民国 115 年 12 月");
    EXPECT_EQ(field, "115/12/12");
    EXPECT_EQ(answer.AsString(), "20270112");
    answer = OleCall(f2, "ShowInputDay", {VarArrayOf({Variant(false), Variant("20240229"), Variant("DB1")})});
    EXPECT_EQ(month, "2024 年 2 月");
    EXPECT_EQ(field, "2024/02/29");
    EXPECT_EQ(answer.AsString(), "20240329");
}

TEST(HostDatePicker, CancelAnswersEmptyAndABadStartShowsToday) {
    std::string shown;
    TDriver driver([&](TCustomForm& f) {
        shown = dynamic_cast<host::TfrmDatePicker&>(f).Date8();
        f.SetModalResult(mrCancel);
    });
    EXPECT_EQ(host::ShowDatePicker("2024/3/1", false, "20260704"), "");
    EXPECT_EQ(shown, "20260704");
    EXPECT_EQ(host::ShowDatePicker("20240231", false, "20260705"), "");  // no 31 February
    EXPECT_EQ(shown, "20260705");
}

TEST(HostCodeTree, ShowsCodesUnderTheirParentsAndAnswersTheChosenCode) {
    std::vector<host::TTreeCode> codes = {
        {"0101", "办公用品", "01"}, {"01", "日常办公费用", ""}, {"0201", "交通费", "02"}, {"02", "差旅费用", ""}};
    std::string selectedAtStart;
    TDriver driver([&](TCustomForm& f) {
        auto& t = dynamic_cast<host::TfrmCodeTree&>(f);
        selectedAtStart = t.SelectedCode();
        TTreeNode* node = t.tvCodes->Selected();
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->Parent(), nullptr);  // 0201 hangs below 02
        EXPECT_EQ(node->Parent()->Text(), "02  差旅费用");
        t.edFind->SetText("办公");           // search by name
        EXPECT_EQ(t.SelectedCode(), "0101");
        f.SetModalResult(mrOk);
    });
    auto chosen = host::ShowCodeTree("费用预算项目", codes, "0201");
    EXPECT_EQ(selectedAtStart, "0201");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, "0101");
}

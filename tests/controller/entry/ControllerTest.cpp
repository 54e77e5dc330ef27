// The module's entry and the report controller, driven through GetController as a host drives
// them: notification codes, results after the form is gone, values passed in, parameter arrays.
#include <gtest/gtest.h>

#include "controller/DLLRPCtrller.h"
#include "optionform/support/OptionFormSupport.h"
#include "platform/core/VariantJson.h"
#include "platform/forms/Forms.h"

using namespace plat;
using namespace xqtest;

namespace {

// Each test starts from an empty dialog transcript and a fresh controller from GetController. The
// controller gets the test host's application object, and its notifications go to sink. TearDown
// deletes the controller and then processes messages, so close requests the form posted are
// handled before the next test.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearDialogTranscript();
        controller.reset(GetController());
        controller->AppObject = host.AppObject();
        controller->OnNotify = qm::TDLLNotifyEvent::Of<&TNotifySink::OnNotify>(&sink);
    }
    void TearDown() override {
        controller.reset();
        Application->ProcessMessages();
    }
    // Both casts rely on GetController returning a TDLLRPCtrller whose Form is a TfrmXQTTest; the
    // static_cast checks neither.
    qm::TDLLRPCtrller* Rp() { return static_cast<qm::TDLLRPCtrller*>(controller.get()); }
    TfrmXQTTest* Form() { return static_cast<TfrmXQTTest*>(Rp()->Form); }

    TTestInstall install;
    TTestHost host;
    TUseTestForm useForm;
    TNotifySink sink;
    std::unique_ptr<qm::TDLLBaseController> controller;
};

// With DLLControllerClass null, GetController throws a plain Exception carrying this exact text,
// '\r' included. Once the class is restored, each call returns a new controller with ResultCode 0,
// an empty AppObject and no OnNotify.
TEST(ControllerEntry, WithoutControllerClassRaisesTheExactText) {
    const auto saved = qm::DLLControllerClass;
    qm::DLLControllerClass = nullptr;
    try {
        delete GetController();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "QMB DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
        EXPECT_STREQ(e.ClassName(), "Exception");
    }
    // The class variable is global, so it is restored before the remaining checks and before other
    // tests run.
    qm::DLLControllerClass = saved;
    std::unique_ptr<qm::TDLLBaseController> a(GetController()), b(GetController());
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->ResultCode, 0);
    EXPECT_TRUE(a->AppObject.IsEmpty());
    EXPECT_FALSE(a->OnNotify.Assigned());
}

// GetController works without frmBaseGeneClass; only Initialize checks it and throws.
TEST(ControllerEntry, WithoutFormClassInitializeRaisesTheExactText) {
    const auto saved = qm::frmBaseGeneClass;
    qm::frmBaseGeneClass = nullptr;
    std::unique_ptr<qm::TDLLBaseController> c(GetController());
    try {
        c->Initialize(Params(5));
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "QMB DLL Internal Error :\rNot Assign \"frmBaseGeneClass\" varible");
    }
    qm::frmBaseGeneClass = saved;
}

// The notification codes are 256 after Initialize, 272 at show, 288 at hide and 304 when the form
// is freed. Cancel ends the modal run with 2. The form asks to be freed through a posted message,
// so FormFreed is true only after ProcessMessages. ResultCode is already 2 when 304 is sent.
TEST_F(ControllerTest, CodesAndResultsThroughShowAndCancel) {
    ASSERT_EQ(controller->Initialize(Params(5)), 0);
    EXPECT_EQ(sink.Codes, std::vector<int>{256});
    EXPECT_EQ(Form()->ProgramID, "XQTR37");
    EXPECT_EQ(Form()->ServerClass, "XQTR37S.Class1");
    EXPECT_EQ(controller->GetVisible(), 0);
    std::string version = "host";
    controller->GetVersion(version);
    EXPECT_EQ(version, "870401-0.00.00");
    Variant results;
    ASSERT_EQ(controller->GetResults(results), 0);
    EXPECT_EQ(VariantToJson(results), R"(["U01", "C01", "XQTR37", "费用预算表"])");

    std::string captionAt272;
    // The modal driver runs while the form is shown modally, which lets the test read the caption
    // and the latest code at that moment. The previous driver is put back afterwards.
    auto saved = HeadlessWidgetSet()->SetModalDriver([&](TCustomForm& form) {
        captionAt272 = form.Caption();
        EXPECT_EQ(sink.Codes.back(), 272);
        static_cast<TfrmXQTTest&>(form).btnCancel->Click();
    });
    const Variant modal = controller->ShowModal();
    HeadlessWidgetSet()->SetModalDriver(saved);
    EXPECT_EQ(modal.AsInteger(), 2);
    // 272 came after the form's own show handler had set the caption.
    EXPECT_EQ(captionAt272, "费用预算表[Test Co]");
    Application->ProcessMessages();  // the form asked to be freed
    EXPECT_TRUE(controller->FormFreed());
    EXPECT_EQ(sink.Codes.back(), 304);
    EXPECT_EQ(sink.ResultCodeAt304, 2);
    EXPECT_EQ(controller->ResultCode, 2);

    // Everything answers for a missing form now.
    EXPECT_EQ(controller->GetVisible(), 0);
    EXPECT_EQ(controller->GetHandle(), 0u);
    EXPECT_EQ(controller->ShowModal().AsInteger(), 2);
    Variant untouched = "keep";
    EXPECT_EQ(controller->GetResults(untouched), -1);
    EXPECT_EQ(untouched.AsString(), "keep");
    version = "host";
    controller->GetVersion(version);
    EXPECT_EQ(version, "host");
    EXPECT_EQ(controller->SetValues(VarArrayOf({Variant(1), Variant(2)})), -1);
    EXPECT_EQ(controller->ReceiveValue(5, 0, Variant(1)), -1);
}

// A second Initialize on a live form answers -1. GetVisible answers -1 for a visible form and 0
// for a hidden one. FreeForm sends 304 with ResultCode 0; a second FreeForm sends nothing.
// Initialize after that builds a new form and sends 256 again.
TEST_F(ControllerTest, FreeFormReportsResultZeroAndAShowReports272Once) {
    ASSERT_EQ(controller->Initialize(Params(5)), 0);
    // A second Initialize does not hook the events again: each show still reports 272 once.
    EXPECT_EQ(controller->Initialize(Params(5)), -1);  // the form is initialised only once
    controller->SetVisible(true);
    EXPECT_EQ(controller->GetVisible(), -1);
    EXPECT_NE(controller->GetHandle(), 0u);
    controller->SetVisible(false);
    EXPECT_EQ(sink.Codes, (std::vector<int>{256, 272, 288}));
    controller->FreeForm();
    EXPECT_EQ(sink.Codes, (std::vector<int>{256, 272, 288, 304}));
    EXPECT_EQ(sink.ResultCodeAt304, 0);
    EXPECT_TRUE(controller->FormFreed());
    controller->FreeForm();  // nothing to free
    EXPECT_EQ(sink.Codes.size(), 4u);
    // A new form after the old one is gone.
    ASSERT_EQ(controller->Initialize(Params(5)), 0);
    EXPECT_FALSE(controller->FormFreed());
    EXPECT_EQ(sink.Codes.back(), 256);
}

// With OnNotify cleared, no codes reach the sink, but the form is still freed.
TEST_F(ControllerTest, UnassignedNotifyReportsNothing) {
    controller->OnNotify.Clear();
    ASSERT_EQ(controller->Initialize(Params(5)), 0);
    controller->FreeForm();
    EXPECT_TRUE(sink.Codes.empty());
    EXPECT_TRUE(controller->FormFreed());
}

TEST_F(ControllerTest, ReceiveValueTakesKindsFiveAndNineOnly) {
    ASSERT_EQ(controller->Initialize(Params(5)), 0);
    const Variant value = VarArrayOf({Variant(true), VarArrayOf({VarArrayOf({VarArrayOf({Variant(""), Variant("sp03")})}),
                                                                 VarArrayOf({Variant("x")})})});
    struct Case {
        int kind;
        int result;
    };
    // Only kinds 5 and 9 are taken. The neighbours 4, 6 and 10, and 0, answer -1 and leave
    // HostValues as it was. An accepted value is stored with false in front of it.
    for (const Case& c : {Case{5, 0}, Case{9, 0}, Case{0, -1}, Case{4, -1}, Case{6, -1}, Case{10, -1}}) {
        Form()->HostValues = Variant("untouched");
        EXPECT_EQ(controller->ReceiveValue(c.kind, 123, value), c.result) << c.kind;
        if (c.result == 0)
            EXPECT_EQ(VariantToJson(Form()->HostValues), "[false, " + VariantToJson(value) + "]") << c.kind;
        else
            EXPECT_EQ(Form()->HostValues.AsString(), "untouched") << c.kind;
    }
    // Mode 0 (False): the values are taken in, the user confirms.
    EXPECT_EQ(Form()->OkClicks, 0);
}

// Null, a string and an empty Variant are refused with -1. SetValues passes on element 1 and
// ignores element 0. The stored values get true in front, the form stops being interactive, and
// its OK is clicked once.
TEST_F(ControllerTest, SetValuesPassesElementOneAndRefusesNullAndNonArrays) {
    ASSERT_EQ(controller->Initialize(Params(5)), 0);
    EXPECT_EQ(controller->SetValues(Variant::Null()), -1);
    EXPECT_EQ(controller->SetValues(Variant("text")), -1);
    EXPECT_EQ(controller->SetValues(Variant()), -1);
    // An array without element 1 fails inside and is swallowed.
    EXPECT_EQ(controller->SetValues(VarArrayOf({Variant(1)})), -1);
    const Variant values = VarArrayOf({Variant(true), VarArrayOf({VarArrayOf({VarArrayOf({Variant(""), Variant("sp03")})}),
                                                                  VarArrayOf({Variant("x")})})});
    EXPECT_EQ(controller->SetValues(VarArrayOf({Variant("ignored"), values})), 0);
    EXPECT_EQ(VariantToJson(Form()->HostValues), "[true, " + VariantToJson(values) + "]");
    // True as the mode: not interactive, and the accepted values confirm the form.
    EXPECT_FALSE(Form()->Interactive);
    EXPECT_EQ(Form()->OkClicks, 1);
}

// With 3 parameters there is no host window. With 4 or more, index 3 gives the window, 77 here.
// The 3- and 4-element arrays both raise message E;000038 with one dialog, and the form then
// closes itself through a posted request. The 5-element array raises no message and keeps its
// form. DbName is DB01 in every case.
TEST_F(ControllerTest, ParameterArraysOfThreeFourAndFive) {
    struct Case {
        int n;
        bool e38;
        HWND window;
    };
    for (const Case& c : {Case{3, true, 0}, Case{4, true, 77}, Case{5, false, 77}}) {
        SCOPED_TRACE(c.n);
        TDialogAnswers answers;
        std::unique_ptr<qm::TDLLBaseController> ctl(GetController());
        ctl->AppObject = host.AppObject();
        Variant params = Params(c.n);
        if (c.n >= 4) params[3] = Variant(77);
        EXPECT_EQ(ctl->Initialize(params), 0);  // the connection is made either way
        auto* form = static_cast<TfrmXQTTest*>(static_cast<qm::TDLLRPCtrller*>(ctl.get())->Form);
        EXPECT_EQ(form->HostWindow, c.window);
        EXPECT_EQ(form->DbName, "DB01");
        EXPECT_EQ(form->MessageCodes.find("E;000038") != std::string::npos, c.e38);
        EXPECT_EQ(DialogTranscript().size(), c.e38 ? 1u : 0u);
        Application->ProcessMessages();  // the posted close request
        EXPECT_EQ(ctl->FormFreed(), c.e38);
    }
}

// Destroying a controller that still holds a form frees the form and sends 304.
TEST_F(ControllerTest, DestructorFreesAHeldForm) {
    ASSERT_EQ(controller->Initialize(Params(5)), 0);
    controller.reset();
    EXPECT_EQ(sink.Codes.back(), 304);
}

}  // namespace

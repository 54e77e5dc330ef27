// Coded messages, system information, help, the connection and the server module run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "environment/LibSys.h"
#include "optionform/BaseGeneU.h"
#include "optionform/support/OptionFormSupport.h"
#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"

using namespace plat;
using namespace xqtest;

namespace {

// Each test gets a fresh installation, host and form from f. answers is built after f, so it
// answers every modal dialog with OK and clears the transcript the fixture left; it is destroyed
// first, restoring the earlier driver.
class MessagesTest : public ::testing::Test {
protected:
    TFormFixture f;
    TDialogAnswers answers;
};

// A minus sign before the id means log only. The text is fetched with the unsigned id, its %s
// takes the third field J0042, and each log gains one entry ending in "; " while no dialog opens.
TEST_F(MessagesTest, ANegativeIdIsLoggedNotShown) {
    f.Host.Messages["I000004"] = "Job %s queued";
    f.Form->ShowCodedMessage("I;-000004;J0042");
    EXPECT_EQ(f.Form->MessageCodes, "I;-000004;J0042; ");
    EXPECT_EQ(f.Form->MessageTexts, "Job J0042 queued; ");
    EXPECT_EQ(f.Host.CallsOf("GetMessage"), std::vector<std::string>{R"(GetMessage("I", "000004"))"});
    EXPECT_TRUE(DialogTranscript().empty());
}

// A positive coded message opens a dialog and is logged, while ShowMessageArgs only opens one.
// With an empty button set the buttons follow the type (W gives OK and Cancel, D gives Yes, No and
// Cancel); explicit buttons are used as given.
TEST_F(MessagesTest, KindsAndButtonsOfCodedMessagesAndMessagesWithArguments) {
    f.Form->ShowCodedMessage("W;000014");
    f.Form->ShowMessageArgs("W", "000014", TMsgDlgButtons{}, {"a"});
    f.Form->ShowMessageArgs("D", "000001", TMsgDlgButtons{}, {"a"});
    f.Form->ShowMessageArgs("Z", "000001", TMsgDlgButtons{mbYes, mbNo}, {"a"});
    ASSERT_EQ(DialogTranscript().size(), 4u);
    EXPECT_EQ(DialogTranscript()[0].Kind, "warning");
    EXPECT_EQ(DialogTranscript()[0].Buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(DialogTranscript()[0].Caption, f.Form->Caption());
    EXPECT_EQ(DialogTranscript()[1].Buttons, (std::vector<std::string>{"OK", "Cancel"}));
    // Messages has no W000014, so the host answers "W000014:%s" and the argument a fills it.
    EXPECT_EQ(DialogTranscript()[1].Text, "W000014:a");
    EXPECT_EQ(DialogTranscript()[2].Buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
    // Z is not in the table below, yet it gives the custom kind.
    EXPECT_EQ(DialogTranscript()[3].Kind, "custom");
    EXPECT_EQ(DialogTranscript()[3].Buttons, (std::vector<std::string>{"Yes", "No"}));
    // ShowMessageArgs does not log.
    EXPECT_EQ(f.Form->MessageCodes, "W;000014; ");
    struct Case {
        const char* type;
        TMsgDlgType kind;
    };
    // C, D and W share the warning kind; each other letter maps to a kind of its own.
    for (const Case& c : {Case{"C", mtWarning}, Case{"D", mtWarning}, Case{"E", mtError}, Case{"I", mtInformation},
                          Case{"Q", mtConfirmation}, Case{"W", mtWarning}, Case{"X", mtCustom}})
        EXPECT_EQ(qm::MessageKind(c.type), c.kind) << c.type;
}

// This driver replaces the one set by answers. It reads the OK button's caption and then closes
// the dialog through that button. The caption comes from qm::ButtonCaption, so it differs from the
// component name OK.
TEST_F(MessagesTest, ButtonsAreCaptionedInTheInterfaceLanguage) {
    std::string caption;
    HeadlessWidgetSet()->SetModalDriver([&](TCustomForm& form) {
        caption = static_cast<TButton*>(form.FindComponent("OK"))->Caption();
        static_cast<TButton*>(form.FindComponent("OK"))->Click();
    });
    f.Form->ShowCodedMessage("I;000001");
    EXPECT_EQ(caption, qm::ButtonCaption("OK"));
    EXPECT_NE(caption, "OK");
}

// With the Cancel button focused, coded messages and LogError are dropped entirely: nothing is
// logged and no dialog opens.
TEST_F(MessagesTest, SilentWhileCancelIsActive) {
    f.Form->pgOption->SetActivePage(f.Form->tsOption1);
    f.Form->btnCancel->SetFocus();
    ASSERT_EQ(f.Form->ActiveControl(), f.Form->btnCancel);
    f.Form->ShowCodedMessage("E;000001");
    f.Form->LogError("boom");
    EXPECT_EQ(f.Form->MessageCodes, "");
    EXPECT_EQ(f.Form->MessageTexts, "");
    EXPECT_TRUE(DialogTranscript().empty());
}

// Texts are logged once each while codes repeat. LogError logs the code E;-1 and trims its text,
// so both disk-full calls give one text. I000002 has no argument, so the default "I000002:%s"
// becomes "I000002:".
TEST_F(MessagesTest, TheSameTextTwiceIsLoggedOnceAndItsCodeTwice) {
    f.Form->ShowCodedMessage("I;-000002");
    f.Form->ShowCodedMessage("I;-000002");
    f.Form->LogError("  disk full ");
    f.Form->LogError("disk full");
    EXPECT_EQ(f.Form->MessageCodes, "I;-000002; I;-000002; E;-1; E;-1; ");
    EXPECT_EQ(f.Form->MessageTexts, "I000002:; disk full; ");
    // A blank error text clears both logs instead of being logged.
    f.Form->LogError(" ");
    EXPECT_EQ(f.Form->MessageCodes, "");
    EXPECT_EQ(f.Form->MessageTexts, "");
    f.Form->ShowCodedMessage("I;-000002");
    // An empty coded message likewise clears the code log, taking the I;-000002 just logged with
    // it.
    f.Form->ShowCodedMessage("");
    EXPECT_EQ(f.Form->MessageCodes, "");
}

// When the placeholders do not fit the arguments, the raw text is logged. It is followed by a
// carriage return and the argument slots, each slot followed by ";".
TEST_F(MessagesTest, TextsThatDoNotFitTheirArgumentsAndNoHostObject) {
    f.Host.Messages["E000009"] = "%s and %s and %d";
    f.Form->ShowCodedMessage("E;-000009;a;b");
    // There are ten slots: a and b fill the first two and eight empty ones follow, so "a;b;" is
    // followed by eight more semicolons.
    std::string expected = "%s and %s and %d\ra;b;";
    for (int i = 2; i < 10; ++i) expected += ";";
    EXPECT_EQ(f.Form->MessageTexts, expected + "; ");
    // Without a host object, GetMessageText cannot ask for the text and returns a fixed fallback
    // naming the type and the id.
    f.Form->AppObject = Variant();
    EXPECT_EQ(f.Form->GetMessageText("E", "000001"), "Can not Get Message\rType= E, ID= 000001 ");
}

// While a page change is in progress, MessageBox drops a warning and returns 0. An error is still
// shown and is answered with OK.
TEST_F(MessagesTest, DuringAPageChangeOnlyErrorsAreShown) {
    f.Form->ChangingPage = true;
    EXPECT_EQ(f.Form->MessageBox("w", mtWarning, TMsgDlgButtons{mbOK}), 0);
    EXPECT_TRUE(DialogTranscript().empty());
    EXPECT_EQ(f.Form->MessageBox("e", mtError, TMsgDlgButtons{mbOK}), mrOk);
    EXPECT_EQ(DialogTranscript().size(), 1u);
    // Cleared again before the fixture tears the form down.
    f.Form->ChangingPage = false;
}

// After the error dialog closes, the control focused before it is active again and is also held in
// FocusedControl.
TEST_F(MessagesTest, FocusReturnsAfterAnError) {
    f.Form->ed08->SetFocus();
    f.Form->MessageBox("e", mtError, TMsgDlgButtons{mbOK});
    EXPECT_EQ(f.Form->ActiveControl(), f.Form->ed08);
    EXPECT_EQ(f.Form->FocusedControl, f.Form->ed08);
}

// The date kind and separator come from Sys001 and Sys002. They fall back to 1 and / when the
// entry is missing or, as with Sys001=x, not a number.
TEST_F(MessagesTest, SystemInformationAndItsDefaults) {
    EXPECT_EQ(f.Form->GetDateKind(), 1);
    EXPECT_EQ(f.Form->SysInfoValue("QMB002"), "Test Co");
    f.Form->SysInfo->Clear();
    f.Form->SysInfo->Add("Sys001=x");
    EXPECT_EQ(f.Form->GetDateKind(), 1);
    EXPECT_EQ(f.Form->GetDateSeparator(), "/");
    f.Form->SysInfo->Add("Sys002=-");
    f.Form->SysInfo->Add("SYS008=Mine");
    EXPECT_EQ(f.Form->GetDateSeparator(), "-");
    EXPECT_EQ(f.Form->SysInfoValue("SYS008"), "Mine");
    // sys007 and SYS010 are not in the list yet still get a text. qm::SysInfoDefault with code
    // page 437 gives English texts for them and nothing for SYS011.
    EXPECT_EQ(f.Form->SysInfoValue("sys007"), "商品分类方式一");
    EXPECT_EQ(f.Form->SysInfoValue("SYS010"), "商品分类方式四");
    EXPECT_EQ(qm::SysInfoDefault("SYS010", "437"), "Inv.Cate.3");
    EXPECT_EQ(qm::SysInfoDefault("SYS007", "437"), "Inv.Cate.1");
    EXPECT_EQ(qm::SysInfoDefault("SYS011", "437"), "");
    // Loading again asks the counter with the company.
    f.Form->SysInfoValue("");
    EXPECT_EQ(f.Host.CallsOf("GetSysInfo"), std::vector<std::string>{R"(GetSysInfo("C01"))"});
}

// The topic is a two-character code chosen by the letters after XQT, then the next two characters,
// then 0000. For example, XQTR37 gives 12, 37, 0000 and XQTAR5 gives 62, R5, 0000. Unknown letters
// (AX, X) and a bare XQT give no topic, but the prefix is XQT in every case.
TEST(Help, TopicsByProgramCode) {
    struct Case {
        const char* code;
        const char* topic;
    };
    for (const Case& c : {Case{"XQTR37", "12370000"}, Case{"XQTB12", "13120000"}, Case{"XQTAR5", "62R50000"},
                          Case{"XQTMB7", "83B70000"}, Case{"XQTAX1", ""}, Case{"XQTX37", ""}, Case{"XQT", ""}}) {
        std::string prefix;
        const std::string topic = qm::HelpTopic(c.code, prefix);
        EXPECT_EQ(topic, std::string(c.topic).empty() ? "" : c.topic) << c.code;
        EXPECT_EQ(prefix, "XQT") << c.code;
    }
}

// The fourth comma-separated field of the answer's second element sets the flags: its seventh and
// eighth characters set RightFlag7 and RightFlag8, with Y meaning true. With only six characters,
// both flags are false.
TEST_F(MessagesTest, RightsFromTheServersAnswer) {
    f.Form->ApplyRights(VarArrayOf({Variant(0), Variant("a,b,c,YYYYYYYN")}));
    EXPECT_TRUE(f.Form->RightFlag7);
    EXPECT_FALSE(f.Form->RightFlag8);
    f.Form->ApplyRights(VarArrayOf({Variant(0), Variant("a,b,c,YYYYYY")}));
    EXPECT_FALSE(f.Form->RightFlag7);
    EXPECT_FALSE(f.Form->RightFlag8);
}

// The form's connection runs the server in process. Destroying the form leaves that connection
// open but empties the form's AppServer and AppObject.
TEST_F(MessagesTest, InProcessServerStaysOpenWhenTheFormIsDestroyed) {
    ASSERT_TRUE(f.Form->LocalServer);
    ASSERT_TRUE(f.Form->MainMidas->Connected());
    EXPECT_TRUE(f.Form->MainMidas->InProcess());
    f.Form->FormDestroy(f.Form);
    EXPECT_TRUE(f.Form->MainMidas->Connected());
    EXPECT_TRUE(f.Form->AppServer.IsEmpty());
    EXPECT_TRUE(f.Form->AppObject.IsEmpty());
}

// Each test writes the work-module folder list into OrreryS.ini, copies the probe module into one
// folder and runs it. The probe writes the parameters it received, as JSON, to the file named by
// XQ_SVR_PROBE_OUT.
class ServerModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* d : {"work1", "work2", "mods/S_PKG"}) fs::create_directories(f.Install.Path(d));
        out = f.Install.Path("params.json");
        ::setenv("XQ_SVR_PROBE_OUT", out.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("XQ_SVR_PROBE_OUT"); }
    void Folders(const std::vector<std::string>& dirs) {
        std::string ini = "[WorkDLLPath]\n";
        // Entries are named P0, P1 and so on, with absolute paths; for example, {work1, work2}
        // gives P0=<dir>/work1 and P1=<dir>/work2.
        for (size_t i = 0; i < dirs.size(); ++i) ini += "P" + std::to_string(i) + "=" + f.Install.Path(dirs[i]) + "\n";
        f.Install.ServerIni(ini);
    }
    void Put(const std::string& dir) {
        std::filesystem::copy_file(XQ_SVR_MODULE, f.Install.Path(dir + "/XQTR37S.so"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Runs program XQTR37 with output pdf, company C01, user U01, database DB01, one extra value,
    // 3 and job J7; only the job text and the kind vary.
    bool Run(const std::string& jobText, const std::string& kind) {
        return f.Form->RunServerModule(jobText, "XQTR37", "pdf", "C01", "U01", "XQTR37S.Class1", kind, "DB01",
                                       VarArrayOf({Variant("v")}), 3, "J7");
    }
    TFormFixture f;
    std::string out;
};

// work1 holds nothing, so the module is found in work2. Kind r is passed upper-cased as R among
// twelve parameters, and the host is asked for the lower-case module file name.
TEST_F(ServerModuleTest, FoundInTheSecondFolderRunWithTwelveParameters) {
    Folders({"work1", "work2"});
    Put("work2");
    f.Form->GenerateData = true;
    ASSERT_TRUE(Run("job", "r"));
    std::ifstream in(out);
    const std::string json((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(json, R"(["job", "pdf", "C01", "U01", "DB01", ["v"], 3, "R", "J7", 0, 1, "936"])");
    EXPECT_EQ(f.Host.CallsOf("GetFileList"), std::vector<std::string>{R"(GetFileList(["xqtr37s.so"]))"});
    EXPECT_EQ(f.Form->MessageTexts, "probe: done; ");
}

// A program code that climbs out through .. is refused before loading: no parameters are written
// and the log names the reason.
TEST_F(ServerModuleTest, AModuleOutsideTheWorkFoldersIsNeverLoaded) {
    Folders({"work1"});
    Put("work2");
    EXPECT_FALSE(f.Form->RunServerModule("job", "../work2/XQTR37", "pdf", "C01", "U01", "", "R", "DB01", Variant(), 0, "J7"));
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_NE(f.Form->MessageTexts.find("outside the configured work-module folders"), std::string::npos)
        << f.Form->MessageTexts;
}

// Kind b passes seven parameters, in a different order from kind R. LogError("") empties the logs,
// so only the two probe texts of the failed run remain.
TEST_F(ServerModuleTest, KindBRunsWithSevenParametersAndAFailureIsLogged) {
    Folders({"work1", "mods/S_PKG"});
    Put("mods/S_PKG");
    ASSERT_TRUE(Run("job", "b"));
    std::ifstream in(out);
    const std::string json((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(json, R"(["job", "C01", "U01", ["v"], "DB01", "J7", 0])");
    f.Form->LogError("");
    EXPECT_FALSE(Run("fail", "R"));
    EXPECT_EQ(f.Form->MessageTexts, "probe: the job failed; probe: half done; ");
}

// With no module in any folder, the host's file list is asked once and nothing runs.
TEST_F(ServerModuleTest, WithoutAModuleThePreferredFolderIsTriedAndTheRunFails) {
    Folders({"work1", "mods/S_PKG"});
    EXPECT_FALSE(Run("job", "R"));
    EXPECT_EQ(f.Host.CallsOf("GetFileList"), std::vector<std::string>{R"(GetFileList(["xqtr37s.so"]))"});
    EXPECT_FALSE(std::filesystem::exists(out));
    // The folder whose name holds S_PKG was the one tried (updating is off, so loading fails there).
    EXPECT_NE(f.Form->MessageTexts.find(f.Install.Path("mods/S_PKG/XQTR37S.so")), std::string::npos)
        << f.Form->MessageTexts;
    Folders({});
    // ServerIni replaces the whole file, leaving only an empty folder section.
    f.Install.ServerIni("[WorkDLLPath]\n");
    EXPECT_FALSE(Run("job", "R"));  // the default folder S_PKG of the installation holds none
}

}  // namespace

// The base option form's life cycle: initialisation, host values, the keyboard, pages, the print
// date option, and the language packages of its class.
#include <gtest/gtest.h>

#include <fstream>

#include "optionform/BaseGeneU.h"
#include "optionform/support/OptionFormSupport.h"
#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"
#include "platform/system/Shell.h"
#include "platform/xml/XmlDocument.h"

using namespace plat;
using namespace xqtest;

namespace {

// Builds a host-values payload: the mode, then an array of true and a pair of lists. The first
// list holds one name pair with an empty first element and the control's name; the second holds
// the single value "x".
Variant Payload(int mode, const std::string& control) {
    return VarArrayOf({Variant(mode), VarArrayOf({Variant(true), VarArrayOf({VarArrayOf({VarArrayOf({Variant(""), Variant(control)})}),
                                                                              VarArrayOf({Variant("x")})})})});
}

TEST(ProgramCode, FromTheModuleFileName) {
    struct Case {
        const char* path;
        const char* code;
        bool library;
    };
    // The library flag follows a .so or .dll extension in any case. The code keeps the base name's
    // case and matches its first six characters, so a trailing C or CT goes, "ABCDEFG" becomes
    // "ABCDEF" and the shorter "ABC" stays whole.
    for (const Case& c : {Case{"/inst/C_PKG/XQTR37C.so", "XQTR37", true}, Case{"XQTR37C.dll", "XQTR37", true},
                          Case{"xqtr37c.DLL", "xqtr37", true}, Case{"/bin/XQTR37CT.exe", "XQTR37", false},
                          Case{"/bin/XQTR37", "XQTR37", false}, Case{"ABCDEFG.so", "ABCDEF", true},
                          Case{"ABCDEF.so", "ABCDEF", true}, Case{"ABC.so", "ABC", true}}) {
        EXPECT_EQ(qm::IsLibraryModule(c.path), c.library) << c.path;
        EXPECT_EQ(qm::ProgramCodeFromModule(c.path, c.library), c.code) << c.path;
    }
}

TEST(LifeCycle, InitialisedOnceWithProgramDataAndCaption) {
    TFormFixture f;
    EXPECT_EQ(f.Form->ProgramID, "XQTR37");
    EXPECT_EQ(f.Form->ServerClass, "XQTR37S.Class1");
    EXPECT_EQ(f.Form->ProgramName, "费用预算表");
    EXPECT_TRUE(f.Form->WantLog);
    EXPECT_EQ(f.Form->JobKind, "R");
    EXPECT_EQ(f.Form->EnvCount, 9);
    EXPECT_EQ(f.Form->OptionCount, 1);
    EXPECT_EQ(f.Form->DateFields, "edPrintDate");
    EXPECT_TRUE(f.Form->HostValues.IsNull());
    EXPECT_TRUE(f.Form->LocalServer);
    EXPECT_TRUE(f.Form->AppServer.IsObject());
    // The caption is the program name followed by the company name in brackets.
    EXPECT_EQ(f.Form->Caption(), "费用预算表[Test Co]");
    // A second initialisation changes nothing.
    const std::string user = f.Form->UserID;
    // A second InitializeForm returns false and makes no host call, so the user and all other
    // values stay from the first.
    EXPECT_FALSE(f.Form->InitializeForm(VarArrayOf({Variant("U99"), Variant("C99"), Variant("D99"), Variant(0), Variant(0)})));
    EXPECT_EQ(f.Form->UserID, user);
    EXPECT_TRUE(f.Host.Calls.empty());
    // SetOptionCount adds the framework's own option once.
    f.Form->SetOptionCount(5);
    EXPECT_EQ(f.Form->OptionCount, 6);
}

TEST(LifeCycle, AFormOfAnotherProgramIsRefusedWithoutConnecting) {
    TTestInstall install;
    TTestHost host;
    TDialogAnswers answers;
    // The form name "frmABCTest" does not belong to program XQTR37. InitializeForm returns true
    // but records "E;000036", never connects and leaves AppServer empty.
    auto* form = CreateObject<TfrmXQTTest>(nullptr);
    form->SetName("frmABCTest");
    form->AppObject = host.AppObject();
    form->SetModulePath(qm::ModuleFileName());
    auto* watch = new TComponentWatch(form);
    EXPECT_TRUE(form->InitializeForm(Params(5)));
    EXPECT_EQ(form->MessageCodes, "E;000036; ");
    EXPECT_FALSE(form->MainMidas->Connected());
    EXPECT_TRUE(form->AppServer.IsEmpty());
    // The form is freed only once the message queue runs; the watch's Target turning null shows
    // it.
    Application->ProcessMessages();
    EXPECT_EQ(watch->Target, nullptr);
    watch->Free();
}

TEST(LifeCycle, OutsideALibraryTheFormInitialisesItselfWithTheTestParameters) {
    TTestInstall install;
    TTestHost host;
    // The manager class is registered only around SetModulePath, since a program path makes the
    // form initialise itself inside that call.
    RegisterAutoClass("VantorWorkCenter.Manager", [&host]() -> TAutoObjectPtr { return host.App; });
    TDialogAnswers answers;
    auto* form = CreateObject<TfrmXQTTest>(nullptr);
    form->SetModulePath("/opt/test/XQTR37CT");  // a program, not a library
    UnregisterAutoClass("VantorWorkCenter.Manager");
    EXPECT_FALSE(form->ModuleIsLibrary());
    EXPECT_EQ(form->ProgramID, "XQTR37");
    EXPECT_EQ(form->UserID, "796");
    EXPECT_EQ(form->CompanyID, "SDTest60");
    EXPECT_EQ(form->DbName, "SDTest60");
    // The self-initialisation uses three test parameters, so besides the IDs it records "E;000038"
    // and still connects.
    EXPECT_EQ(form->MessageCodes, "E;000038; ");  // three elements only
    EXPECT_TRUE(form->MainMidas->Connected());
    form->SetCaption("Name");
    // Outside a library an extra bracket is inserted between the name and the company.
    EXPECT_EQ(form->Caption(), "Name[您现在运行的是Exe版本!][Test Co]");
    form->Free();
    Application->ProcessMessages();
}

TEST(LifeCycle, AnUnreachableServerShowsE000006AndFails) {
    TTestInstall install;
    install.UnreachableServer();
    TTestHost host;
    TUseTestForm use;
    TDialogAnswers answers;
    std::unique_ptr<qm::TDLLBaseController> c(GetController());
    c->AppObject = host.AppObject();
    // Initialize returns -1 and shows one error box. The close request is posted, so the form
    // stays alive until messages are processed.
    EXPECT_EQ(c->Initialize(Params(5)), -1);
    ASSERT_EQ(DialogTranscript().size(), 1u);
    EXPECT_EQ(DialogTranscript()[0].Kind, "error");
    EXPECT_EQ(DialogTranscript()[0].Text, "E000006:");
    EXPECT_FALSE(c->FormFreed());
    Application->ProcessMessages();  // the close request was posted after the call
    EXPECT_TRUE(c->FormFreed());
}

TEST(HostValues, ModesAcceptedAndRefused) {
    struct Case {
        int mode;
        const char* control;
        int okClicks;
        int hostMode;
        bool interactive;
        size_t dialogs;
    };
    // Mode 0 keeps the form interactive without clicking, 1 clicks OK, and 2 clicks OK
    // non-interactively. Mode 4 only records the mode and turns interactivity off. A missing
    // control or a label such as lblToday gives one warning with only an OK button, while an edit
    // or a check box is accepted.
    for (const Case& c : {Case{0, "sp03", 0, -1, true, 0}, Case{1, "sp03", 1, -1, true, 0},
                          Case{2, "sp03", 1, -1, false, 0}, Case{4, "sp03", 0, 4, false, 0},
                          Case{4, "nothere", 0, -1, false, 1}, Case{1, "lblToday", 0, -1, true, 1},
                          Case{1, "ed05", 1, -1, true, 0}, Case{1, "chk07", 1, -1, true, 0}}) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.control);
        TFormFixture f;
        TDialogAnswers answers;
        f.Form->ApplyHostValues(Payload(c.mode, c.control));
        EXPECT_EQ(f.Form->OkClicks, c.okClicks);
        EXPECT_EQ(f.Form->LastHostMode, c.hostMode);
        EXPECT_EQ(f.Form->Interactive, c.interactive);
        ASSERT_EQ(DialogTranscript().size(), c.dialogs);
        if (c.dialogs) {
            EXPECT_EQ(DialogTranscript()[0].Kind, "warning");
            EXPECT_EQ(DialogTranscript()[0].Buttons, std::vector<std::string>{"OK"});
        }
        // The values are not written into the controls.
        EXPECT_EQ(f.Form->ed05->Text(), "");
    }
}

TEST(HostValues, EmptyOrNonArrayPayloadsAreOnlyKept) {
    TFormFixture f;
    // Empty, null or non-array payloads are stored as they are in HostValues and leave Interactive
    // untouched.
    for (const Variant& p : {Variant(), Variant::Null(), Variant("x")}) {
        f.Form->Interactive = true;
        f.Form->ApplyHostValues(p);
        EXPECT_EQ(VariantToJson(f.Form->HostValues), VariantToJson(p));
        EXPECT_TRUE(f.Form->Interactive);
    }
}

class KeysTest : public ::testing::Test {
protected:
    TFormFixture f;
};

TEST_F(KeysTest, EnterInAMemoBreaksLinesInTheFirstTwoLinesOnly) {
    f.Form->mmo01->SetFocus();
    ASSERT_EQ(f.Form->ActiveControl(), f.Form->mmo01);
    f.Form->mmo01->Lines()->SetText("a\nb\nc\n");
    f.Form->mmo01->SetCaretPos(TPoint{0, 0});
    const int lines = f.Form->mmo01->Lines()->Count();
    PressKey(VK_RETURN);
    EXPECT_EQ(f.Form->ActiveControl(), f.Form->mmo01);
    EXPECT_EQ(f.Form->mmo01->Lines()->Count(), lines + 1);
    f.Form->mmo01->SetCaretPos(TPoint{0, 3});
    PressKey(VK_RETURN);
    EXPECT_NE(f.Form->ActiveControl(), f.Form->mmo01);  // moved on
    EXPECT_EQ(f.Form->mmo01->Lines()->Count(), lines + 1);
}

TEST_F(KeysTest, EnterMovesToTheNextControlOrPageAndWalksAGrid) {
    f.Form->ed05->SetFocus();
    PressKey(VK_RETURN);
    EXPECT_NE(f.Form->ActiveControl(), f.Form->ed05);
    // A page-end control moves to the next page.
    f.Form->PageEndControls.push_back(f.Form->ed08);
    f.Form->ed08->SetFocus();
    PressKey(VK_RETURN);
    EXPECT_EQ(f.Form->pgOption->ActivePage(), f.Form->tsOption2);
    // In a grid: next column, then the first non-fixed column of a new row.
    f.Form->pgOption->SetActivePage(f.Form->tsOption1);
    f.Form->grd01->SetFocus();
    f.Form->grd01->SetCol(1);
    f.Form->grd01->SetRow(1);
    // In the grid, Enter moves from column 1 to 2. From the last column it wraps to column 1 of
    // the next row, adding a row so RowCount grows to 3, and the focus stays in the grid.
    PressKey(VK_RETURN);
    EXPECT_EQ(f.Form->grd01->Col(), 2);
    PressKey(VK_RETURN);
    EXPECT_EQ(f.Form->grd01->Col(), 1);
    EXPECT_EQ(f.Form->grd01->Row(), 2);
    EXPECT_EQ(f.Form->grd01->RowCount(), 3);
    EXPECT_EQ(f.Form->ActiveControl(), f.Form->grd01);
}

TEST_F(KeysTest, PageKeysEscAndHelp) {
    f.Form->ed05->SetFocus();
    // Ctrl+Tab and Ctrl+PgDn go one page on; Ctrl+PgUp and Ctrl+Shift+Tab go one page back.
    PressKey(VK_TAB, TShiftState{ssCtrl});
    EXPECT_EQ(f.Form->pgOption->ActivePage(), f.Form->tsOption2);
    PressKey(VK_NEXT, TShiftState{ssCtrl});
    EXPECT_EQ(f.Form->pgOption->ActivePage(), f.Form->tsOption3);
    PressKey(VK_PRIOR, TShiftState{ssCtrl});
    EXPECT_EQ(f.Form->pgOption->ActivePage(), f.Form->tsOption2);
    PressKey(VK_TAB, TShiftState{ssCtrl, ssShift});
    EXPECT_EQ(f.Form->pgOption->ActivePage(), f.Form->tsOption1);
    PressKey(VK_F1);
    // F1 calls the host's CallHelp with the system prefix and a help number.
    EXPECT_EQ(f.Host.CallsOf("CallHelp"), std::vector<std::string>{R"(CallHelp(["XQT", "12370000"]))"});
    std::string shown;
    // The shell hook records which file Ctrl+Alt+V opens properties for, here the module file, and
    // is restored at once.
    auto saved = SetShellPropertiesHook([&](const TShellRequest& r) {
        shown = r.File;
        return 33;
    });
    PressKey('V', TShiftState{ssCtrl, ssAlt});
    SetShellPropertiesHook(saved);
    EXPECT_EQ(ExtractFileName(shown), "XQTR37C.so");
    // Esc closes the form, which is freed after the queued messages run.
    PressKey(VK_ESCAPE);
    Application->ProcessMessages();
    EXPECT_TRUE(f.Controller->FormFreed());
}

TEST_F(KeysTest, APageChangeIsRefusedWhileTheActiveDateFieldIsInvalid) {
    f.Form->SetDateFields("ed09");
    f.Form->pgOption->SetActivePage(f.Form->tsOption3);
    f.Form->ed09->SetFocus();
    f.Form->ed09->SetText("2024/13/40");
    TDialogAnswers answers;
    // SelectTab returns false and keeps the third page while the focused date field is invalid,
    // showing the error box.
    EXPECT_FALSE(f.Form->pgOption->SelectTab(0));
    EXPECT_EQ(f.Form->pgOption->ActivePage(), f.Form->tsOption3);
    ASSERT_EQ(DialogTranscript().size(), 1u);  // the error is shown during a page change
    EXPECT_EQ(DialogTranscript()[0].Kind, "error");
    f.Form->ed09->SetText("2024/12/31");
    // Once the date is valid the change is allowed, and the focus goes to the new page's lowest
    // tab order control.
    EXPECT_TRUE(f.Form->pgOption->SelectTab(0));
    EXPECT_EQ(f.Form->pgOption->ActivePage(), f.Form->tsOption1);
    EXPECT_EQ(f.Form->ActiveControl(), f.Form->ed05);  // the lowest tab order of the page
}

TEST(LifeCycle, MovingOrSizingTheFormRepaintsTheHostsWindow) {
    TFormFixture f;
    auto* hostForm = new TForm(nullptr, 0);
    hostForm->SetName("frmHostShell");
    hostForm->Show();
    f.Form->HostWindow = hostForm->Handle();
    // Counts headless log lines that start with "update" and mention the host form's name.
    auto updates = [] {
        int n = 0;
        for (const std::string& line : HeadlessWidgetSet()->Log)
            if (line.find("update") == 0 && line.find("frmHostShell") != std::string::npos) ++n;
        return n;
    };
    HeadlessWidgetSet()->Log.clear();
    // Each move or resize of the form repaints the host window once.
    f.Form->SetLeft(f.Form->Left() + 10);
    EXPECT_EQ(updates(), 1);
    f.Form->SetWidth(f.Form->Width() + 10);
    EXPECT_EQ(updates(), 2);
    hostForm->Free();
}

TEST(SystemPage, ArrangedOnceWhenFirstShown) {
    TFormFixture f;
    f.Form->SetWidth(200);
    f.Form->SetHeight(90);
    f.Form->edPrintDate->SetLeft(1);
    // The first show of the system page grows the form to at least 315 by 110 and lays out its
    // controls and font.
    f.Form->pgOption->SetActivePage(f.Form->tsOption2);
    EXPECT_TRUE(f.Form->SystemPageArranged);
    EXPECT_EQ(f.Form->Width(), 315);
    EXPECT_EQ(f.Form->Height(), 110);
    EXPECT_EQ(f.Form->edPrintDate->Left(), 60);
    EXPECT_EQ(f.Form->edPrintDate->Width(), 85);
    EXPECT_EQ(f.Form->lblToday->Left(), 8);
    EXPECT_EQ(f.Form->tsOption2->Font()->Size(), 9);
    // SystemPageArranged stops a second arrangement, so the hand-set left position survives
    // showing the page again.
    f.Form->edPrintDate->SetLeft(2);
    f.Form->pgOption->SetActivePage(f.Form->tsOption1);
    f.Form->pgOption->SetActivePage(f.Form->tsOption2);
    EXPECT_EQ(f.Form->edPrintDate->Left(), 2);
}

TEST(PrintDate, OptionAndValue) {
    TFormFixture f;
    Variant options = VarArrayCreate({1, 3});
    // With index 2, FillOptions writes the print-date label and control name pair at index 3, one
    // past the given index, and sets GenerateData.
    ASSERT_TRUE(f.Form->FillOptions(options, 2));
    EXPECT_EQ(VariantToJson(options[3]), R"(["制表日期", "edPrintDate"])");
    EXPECT_TRUE(f.Form->GenerateData);
    struct Case {
        const char* text;
        const char* value;
    };
    // Complete dates become eight digits. An empty text, the mask's blank text, or a text missing
    // its year or day gives "".
    for (const Case& c : {Case{"2024/02/09", "20240209"}, Case{"", ""}, Case{"    /  /  ", ""},
                          Case{"/02/09", ""}, Case{"2024/02/", ""}}) {
        Variant values = VarArrayCreate({1, 3});
        f.Form->edPrintDate->SetEditMask("");
        f.Form->edPrintDate->SetText(c.text);
        ASSERT_TRUE(f.Form->FillOptionValues(values, 2));
        EXPECT_EQ(values[3].AsString(), c.value) << c.text;
    }
}

TEST(LanguagePackages, EveryElementNamesAComponentOrAMessageKey) {
    TFormFixture f;
    const std::vector<std::string> keys{"sExeVer", "sProjectName", "sCreateTime", "sDeleteProj", "sProjNameEmpty",
                                        "sProjNameError", "sProjNameExist", "sFailedRename", "sDatePramError",
                                        "sBBM", "sOption", "sOptionInf", "sEnvSetting"};
    // XQ_SOURCE_DIR locates the language files. In each file every element must name a component
    // of the form or one of the message keys.
    for (const char* lang : {"CHT", "ENG"}) {
        const std::string file = std::string(XQ_SOURCE_DIR) + "/data/MultiLanguage/" + lang + "/TfrmBaseGene.Lng";
        TXmlDocument doc;
        ASSERT_TRUE(doc.Load(file)) << file;
        std::vector<std::string> seen;
        for (const TXmlNode& e : doc.DocumentElement().ChildNodes()) {
            if (e.NodeType() != ntElement) continue;
            const std::string name = e.NodeName();
            const bool isKey = std::find(keys.begin(), keys.end(), name) != keys.end();
            EXPECT_TRUE(isKey || f.Form->FindComponent(name)) << lang << ": " << name;
            if (isKey) seen.push_back(name);
        }
        // The number of key elements must equal the number of keys. A duplicated key would make up
        // for a missing one.
        EXPECT_EQ(seen.size(), keys.size()) << lang;
    }
}

}  // namespace

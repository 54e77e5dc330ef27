// The language packages of the report forms name real components: every element of a package is
// a component of the form (or a message key), every attribute a property path the component has.
#include <cctype>
#include <filesystem>

#include "environment/LangCommon.h"
#include "platform/classes/TypInfo.h"
#include "platform/xml/XmlDocument.h"
#include "report/forms/ReportTestSupport.h"

namespace rpttest {
namespace {

using PackagesTest = ReportFixture;

// The property a package path reaches first ("Items_3" -> "Items", "Font.Name" -> "Font").
std::string FirstProperty(const std::string& path) {
    std::string head = path.substr(0, path.find('.'));
    const auto bar = head.find('_');
    return bar == std::string::npos ? head : head.substr(0, bar);
}

TEST_F(PackagesTest, EveryEntryReachesAComponentOfTheForm) {
    auto* f = OpenReport();
    f->ShowRunningWin();
    const std::pair<const char*, TComponent*> packages[] = {
        {"TfrmBaseRpt", f}, {"TfrmXQTR37", f}, {"TfrmRunningWinC", f->RunningWin}};
    const auto shipped = std::filesystem::path(XQ_SOURCE_DIR) / "data" / "MultiLanguage";
    for (const char* language : {"CHT", "ENG"})
        for (const auto& [cls, form] : packages) {
            SCOPED_TRACE(std::string(language) + " " + cls);
            TXmlDocument doc;
            ASSERT_TRUE(doc.Load((shipped / language / (std::string(cls) + ".Lng")).string()));
            for (const TXmlNode& e : doc.SelectNodes("/*/*")) {
                const std::string name = e.NodeName();
                if (name.rfind("s", 0) == 0 && std::isupper(static_cast<unsigned char>(name[1]))) {
                    EXPECT_GT(e.Attributes().Length(), 0) << name;  // a message key with its text
                    continue;
                }
                TComponent* c = form->FindComponent(name);
                ASSERT_NE(c, nullptr) << name;
                for (const TXmlNode& a : e.Attributes())
                    EXPECT_TRUE(IsPublishedProp(c, FirstProperty(a.NodeName()))) << name << "." << a.NodeName();
            }
        }
}

class EnglishScreens : public ReportFixture {
protected:
    std::string UICodePage() const override { return "437"; }
};

TEST_F(EnglishScreens, ThePackagesTranslateTheFormAndKeepTheCompanysDateStyles) {
    Reports->SysInfo["SYS026"] = "2";
    auto* f = OpenReport();
    EXPECT_EQ(f->lbl05->Caption(), "Budget plan");
    EXPECT_EQ(f->sp03->Caption(), "Departments");
    EXPECT_EQ(f->cbo01->Text(), "All");  // the selection survives the translated items
    EXPECT_EQ(f->grprg09->Items()->Strings(0), "Cost bearer ");
    EXPECT_EQ(f->btnQuery->Caption(), "Query now");
    // The company's choice of date styles holds: the package does not bring the removed ones back.
    ASSERT_EQ(f->cboDateType->Items()->Count(), 3);
    EXPECT_EQ(f->cboDateType->Items()->Strings(0), "AD YYYYMMDD");
    // The plan message names the field in English.
    f->ed05->SetText("P99");
    f->ed05Exit(f->ed05);
    ASSERT_EQ(DialogsStartingWith("E000001").size(), 1u);
    EXPECT_NE(DialogsStartingWith("E000001")[0].find("budget plan"), std::string::npos);
    f->ShowRunningWin();
    EXPECT_EQ(f->RunningWin->Label1->Caption(), "Opening report...");
}

}  // namespace
}  // namespace rpttest

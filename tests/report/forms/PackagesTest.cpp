// The language packages of the report forms name real components: every element of a package is
// a component of the form (or a message key), every attribute a property path the component has.
#include <cctype>
#include <filesystem>

#include "environment/LangCommon.h"
#include "platform/forms/TypInfo.h"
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

}  // namespace
}  // namespace rpttest

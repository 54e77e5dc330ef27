// The XML routines: the header repair, documents, child elements and attributes, and the web
// service call through a small library loaded by the name "CallWebService.dll".
#include <gtest/gtest.h>

#include <regex>

#include "environment/LibXml.h"
#include "environment/fixtures/Installation.h"
#include "platform/widgets/Dialogs.h"
#include "platform/forms/WidgetSet.h"
#include "platform/headless/HeadlessWidgetSet.h"
#include "platform/system/SysInfo.h"

using namespace plat;
using namespace qm;

namespace {

// These are the library's own header constants: what FixXMLHeader inserts when the declaration or
// the document type is missing.
const std::string Decl = XMLDeclarationGB2312;
const std::string DocType = XMLDocTypeSC;

struct HeaderCase {
    const char* name;
    std::string text;
    std::string want;
};

// Each case gives a text and the exact repaired text expected. A missing declaration is added, a
// declaration without encoding gets encoding="GB2312" before its "?>", and a missing document type
// is added straight after the declaration. An existing header is left as written, whatever its
// letter case.
TEST(FixXMLHeader, AddsWhatIsMissing) {
    const std::string longBody(100, 'a');
    // The "beyond the head" cases show that only a leading head of the text is searched. A
    // document type after 100 body characters counts as absent. A declaration whose end lies past
    // the head is left wholly unchanged.
    const HeaderCase cases[] = {
        {"no declaration", "<Root/>", Decl + DocType + "<Root/>"},
        {"declaration without encoding", "<?xml version=\"1.0\"?><Root/>",
         "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + DocType + "<Root/>"},
        {"complete", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE R[]><R/>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE R[]><R/>"},
        {"encoding but no document type", "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<R/>",
         "<?xml version=\"1.0\" encoding=\"GBK\"?>" + DocType + "\r\n<R/>"},
        {"upper case head", "<?XML VERSION=\"1.0\" ENCODING=\"UTF-8\"?><!DOCTYPE R[]><R/>",
         "<?XML VERSION=\"1.0\" ENCODING=\"UTF-8\"?><!DOCTYPE R[]><R/>"},
        {"document type but no declaration", "<!DOCTYPE R[]><R/>", Decl + "<!DOCTYPE R[]><R/>"},
        {"document type beyond the head", "<R>" + longBody + "<!DOCTYPE R[]></R>",
         Decl + DocType + "<R>" + longBody + "<!DOCTYPE R[]></R>"},
        {"characters count, not bytes", "<?xml version=\"1.0\"?><R>费用</R>",
         "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + DocType + "<R>费用</R>"},
        // What is found in the trimmed head goes where it stands in the text.
        {"leading line break", "\r\n<?xml version=\"1.0\"?><R/>",
         "\r\n<?xml version=\"1.0\" encoding=\"GB2312\"?>" + DocType + "<R/>"},
        {"leading blanks and a line break", " \t\r\n <?xml version=\"1.0\" encoding=\"UTF-8\"?><R/>",
         " \t\r\n <?xml version=\"1.0\" encoding=\"UTF-8\"?>" + DocType + "<R/>"},
        {"line break inside the declaration", "<?xml version=\"1.0\"\r\n?>\r\n<R/>",
         "<?xml version=\"1.0\"\r\n encoding=\"GB2312\"?>" + DocType + "\r\n<R/>"},
        {"declaration longer than the head", "<?xml version=\"1.0\" " + std::string(100, ' ') + "?><R/>",
         "<?xml version=\"1.0\" " + std::string(100, ' ') + "?><R/>"},
    };
    // The case name is streamed into each failure, so a failing case can be told apart from the
    // others.
    for (const HeaderCase& c : cases) EXPECT_EQ(FixXMLHeader(c.text), c.want) << c.name;
}

// Only the repaired text parses. The added document type declares the entity, and the attribute
// reads back as "&stdd;".
TEST(XmlDocuments, LoadXMLTextRepairsTheHeaderAndReadsTheEntity) {
    TXmlDocument doc = LoadXMLText(R"(<?xml version="1.0"?><Recipients><R Name="费用" Note="&stdd;"/></Recipients>)");
    ASSERT_TRUE(doc.DocumentElement());
    TXmlNode r = doc.SelectSingleNode("//R");
    EXPECT_EQ(GetAttributeText(r, "Name"), "费用");
    EXPECT_EQ(GetAttributeText(r, "Note"), "&stdd;");
}

// A parse error raises nothing. It leaves a document without a root element, whose ParseError
// reports failure.
TEST(XmlDocuments, ParseErrorsLeaveADocumentWithoutRoot) {
    TXmlDocument broken;
    EXPECT_NO_THROW(broken = LoadXMLText("<Root><open></Root>"));
    EXPECT_FALSE(broken.DocumentElement());
    EXPECT_TRUE(broken.ParseError().Failed());
    // Unrepaired, the entity is undeclared.
    TXmlDocument plain = LoadXMLFromText("<R Note=\"&stdd;\"/>");
    EXPECT_FALSE(plain.DocumentElement());
    TXmlDocument fine = LoadXMLFromText("<R Note=\"x\"/>");
    ASSERT_TRUE(fine.DocumentElement());
    // With no declaration in the text, no encoding is reported.
    EXPECT_EQ(fine.DeclaredEncoding(), "");
}

// A new document has no root element until one is appended.
TEST(XmlDocuments, NewDocumentIsEmptyAndBuildable) {
    TXmlDocument doc = NewXMLDocument();
    EXPECT_FALSE(doc.DocumentElement());
    doc.AppendChild(doc.CreateElement("Root"));
    EXPECT_EQ(doc.DocumentElement().NodeName(), "Root");
}

// With false, FindChildElement only searches and returns the first match: Item(1), the first B.
// With true, a missing element is appended as the last child, and a second call finds it instead
// of appending again.
TEST(XmlDocuments, FindChildElementFindsOrAppendsExactlyOne) {
    TXmlDocument doc = LoadXMLFromText("<Root><A/><B id=\"1\"/><B id=\"2\"/></Root>");
    TXmlNode root = doc.DocumentElement();
    EXPECT_EQ(FindChildElement(root, "B", false), root.ChildNodes().Item(1));
    // The name can carry a predicate, which picks the second B by its id.
    EXPECT_EQ(GetAttributeText(FindChildElement(root, "B[@id='2']", true), "id"), "2");
    EXPECT_FALSE(FindChildElement(root, "C", false));
    EXPECT_EQ(root.ChildNodes().Length(), 3);
    TXmlNode c = FindChildElement(root, "C", true);
    ASSERT_TRUE(c);
    EXPECT_EQ(root.ChildNodes().Length(), 4);
    EXPECT_EQ(root.LastChild(), c);
    EXPECT_EQ(FindChildElement(root, "C", true), c);  // found now, nothing appended
    EXPECT_EQ(root.ChildNodes().Length(), 4);
}

// A missing attribute or a null node reads as an empty string. Setting a new attribute adds it
// after the existing ones, as the serialised XML shows.
TEST(XmlDocuments, AttributesReadAndSetAsText) {
    TXmlDocument doc = LoadXMLFromText("<Root a=\"1\"/>");
    TXmlNode root = doc.DocumentElement();
    EXPECT_EQ(GetAttributeText(root, "a"), "1");
    EXPECT_EQ(GetAttributeText(root, "missing"), "");
    EXPECT_EQ(GetAttributeText(TXmlNode(), "a"), "");
    SetAttributeText(root, "a", "预算");
    SetAttributeText(root, "b", "new");
    EXPECT_EQ(root.XML(), "<Root a=\"预算\" b=\"new\"/>");
}

// ---- Web service ------------------------------------------------------------------------------

class WebService : public envtest::Installation {
protected:
    // Creates the ext folder the library is linked into and clears the dialog transcript, so each
    // test starts with no recorded dialogs.
    void SetUp() override {
        envtest::Installation::SetUp();
        std::filesystem::create_directories(fFolder / "ext");
        ClearDialogTranscript();
    }
    // Resets the command line so a trace parameter set by one test does not reach the next.
    void TearDown() override {
        SetCommandLineParams({});
        envtest::Installation::TearDown();
    }
    // Puts a test library into the installation under the name the call loads.
    void Library(const char* file) {
        // Links a test library under the name CallWebService.so, so the call loads it like the
        // real one.
        std::filesystem::create_symlink(std::filesystem::path(XQ_ENV_TESTLIB_DIR) / file,
                                        fFolder / "ext" / "CallWebService.so");
    }
    std::filesystem::path TempFolder() const { return fRoot / "tmp"; }
    bool TempFolderEmpty() const { return std::filesystem::is_empty(TempFolder()); }
};

// The echo library writes back the URL, operation and request, each on its own line, followed by
// the path of the result file it was given. The regex captures that path.
TEST_F(WebService, ResponseComesThroughATemporaryFileThatIsDeleted) {
    Library("WebServiceEcho.so");
    std::string answer = CallWebService("http://portal/ws", "PORTAL.getAllUser", "<Request a=\"费用\"/>");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(answer, m, std::regex("http://portal/ws\nPORTAL\\.getAllUser\n<Request a=\"费用\"/>\n(.*)")))
        << answer;
    const std::string file = m[1];
    // The folder path's dots are escaped so the path matches literally. The file must be in tmp
    // and named ~Velin_ followed by 17 digits starting with 20.
    EXPECT_TRUE(std::regex_match(file, std::regex(std::regex_replace(TempFolder().string() + "/", std::regex("[.]"), "\\.") +
                                                  "~Velin_20[0-9]{15}\\.tmp")))
        << file;
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(DialogTranscript().empty());
}

// The "fail" operation makes the echo library report failure. Its reason becomes the message, and
// no temporary file may remain.
TEST_F(WebService, LibraryFailureRaisesItsReasonAndLeavesNoFile) {
    Library("WebServiceEcho.so");
    try {
        CallWebService("http://portal/ws", "fail", "<Request/>");
        FAIL() << "no error";
    } catch (const EWebServiceError& e) {
        EXPECT_STREQ(e.what(), "service unreachable");
    }
    EXPECT_TRUE(TempFolderEmpty());
    // A library that answers success without writing leaves the (new, empty) file: the answer is "".
    EXPECT_EQ(CallWebService("http://portal/ws", "empty", "<Request/>"), "");
    EXPECT_TRUE(TempFolderEmpty());
}

// Without a library, and with a library lacking the entry point, the answer is "" and no file is
// left behind.
TEST_F(WebService, MissingLibraryOrEntryPointGivesAnEmptyResponse) {
    EXPECT_EQ(CallWebService("http://portal/ws", "op", "<Request/>"), "");
    Library("NoEntries.so");
    EXPECT_EQ(CallWebService("http://portal/ws", "op", "<Request/>"), "");
    EXPECT_TRUE(TempFolderEmpty());
}

// A presentation with real windows, as far as the pause can tell.
class WindowedWidgetSet : public THeadlessWidgetSet {
public:
    // Reporting the name "windows" is what makes IsInteractiveRun answer true, as the test checks.
    std::string Name() const override { return "windows"; }
};

// A last parameter of "t" is expected to pause only when the run is interactive. Batch runs call
// straight through without a dialog.
TEST_F(WebService, TraceParameterPausesInteractiveRunsOnly) {
    const std::string pause = "跟踪测试中断!可在此时设置Dll之Modules。点\"OK\"继续。";
    Library("WebServiceEcho.so");
    SetCommandLineParams({"host", "x", "t"});
    EXPECT_FALSE(IsInteractiveRun());
    EXPECT_NE(CallWebService("http://portal/ws", "op", "<Request/>"), "");
    EXPECT_TRUE(DialogTranscript().empty());  // scripted and batch runs go on

    // Swaps in the windowed widget set and puts the previous one back when the scope ends, even
    // when an assertion leaves the test early.
    struct Windowed {
        std::unique_ptr<TWidgetSet> previous = SetWidgetSet(std::make_unique<WindowedWidgetSet>());
        ~Windowed() { SetWidgetSet(std::move(previous)); }
    } windowed;
    EXPECT_TRUE(IsInteractiveRun());
    SetCommandLineParams({"host", "t", "x"});  // only the last parameter counts
    CallWebService("http://portal/ws", "op", "<Request/>");
    EXPECT_TRUE(DialogTranscript().empty());
    SetCommandLineParams({"host", "x", "t"});
    EXPECT_NE(CallWebService("http://portal/ws", "op", "<Request/>"), "");
    ASSERT_EQ(DialogTranscript().size(), 1u);
    EXPECT_EQ(DialogTranscript()[0].Text, pause);
    // With the library removed and "T" as the last parameter, the pause still appears once while
    // the answer is "". The pause therefore does not depend on the library, and upper case counts
    // too.
    std::filesystem::remove(fFolder / "ext" / "CallWebService.so");
    ClearDialogTranscript();
    SetCommandLineParams({"host", "T"});
    EXPECT_EQ(CallWebService("http://portal/ws", "op", "<Request/>"), "");
    EXPECT_EQ(DialogTranscript().size(), 1u);
}

}  // namespace

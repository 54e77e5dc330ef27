// The command language: what a script may say, and how values and keys are read.
#include <gtest/gtest.h>

#include "client/host/HostScript.h"

using namespace plat;
using namespace host;

// The script mixes a comment line, a blank line, a CRLF ending and leading spaces, yet only the
// five commands come back. Line keeps each command's 1-based line in the text, so "set" on the
// third text line reports 3 and "answer" on the seventh reports 7.
TEST(HostScript, ParsesCommandsAndSkipsCommentsAndBlankLines) {
    auto lines = ParseScript("# a comment\n\nset ed05.Text B2026\r\n  click btnOk\npick #1 #3\ndate none\nanswer ok\n");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].Line, 3);
    EXPECT_EQ(lines[0].Verb, "set");
    EXPECT_EQ(lines[0].Rest, "ed05.Text B2026");
    EXPECT_EQ(lines[1].Verb, "click");
    EXPECT_EQ(lines[4].Line, 7);
}

TEST(HostScript, RefusesWhatCannotRunWithTheLineNumber) {
    const std::pair<const char*, const char*> bad[] = {
        {"frobnicate x", "unknown command"},
        {"key Ctrl+Hyper+X", "unknown modifier"},
        {"key F13", "unknown key"},
        {"date 20240230", "YYYYMMDD"},
        {"answer Maybe", "one button"},
        {"pick #0", "counts rows from 1"},
        {"pick [\"a\"", "pick:"},
        {"set ed05 x", "NAME.PROP"},
        {"expect-message 000037", "CODE"},
        {"render", "FILE.png"},
        {"close now", "nothing"},
    };
    for (auto& [text, why] : bad) {
        SCOPED_TRACE(text);
        try {
            ParseScript(std::string("# first\n") + text + "\n");
            // Getting here means ParseScript returned for a command it has to refuse.
            ADD_FAILURE() << "accepted";
        } catch (const EScriptError& e) {
            // rfind with a start position of 0 can only match at the start, so this checks that
            // the message begins with the line prefix.
            EXPECT_EQ(std::string(e.what()).rfind("line 2: ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
}

// A value keeps its JSON type when it parses as JSON. Anything else comes back as the bare text:
// "0101" is not a JSON number because of its leading zero, and words separated by a space are not
// JSON either.
TEST(HostScript, ValuesAreJsonOrBareText) {
    EXPECT_EQ(ParseScriptValue("true"), Variant(true));
    EXPECT_EQ(ParseScriptValue("12").VarType(), varInteger);
    EXPECT_EQ(ParseScriptValue("\"0101\"").AsString(), "0101");
    EXPECT_EQ(ParseScriptValue("0101").AsString(), "0101");  // not JSON: the bare text
    EXPECT_EQ(ParseScriptValue("B2026").AsString(), "B2026");
    EXPECT_EQ(ParseScriptValue("费用 预算").AsString(), "费用 预算");
    Variant list = ParseScriptValue("[\"a\", 2]");
    ASSERT_TRUE(list.IsArray());
    EXPECT_EQ(list[1], Variant(2));
}

// Function-key names are case-insensitive ("f12"). Modifiers join the key with '+'. Letters and
// digits give their own character code. Function keys count up from VK_F1, so F2 is VK_F1 + 1 and
// F12 is VK_F1 + 11.
TEST(HostScript, KeysWithModifiers) {
    struct TCase {
        const char* Text;
        uint16_t Key;
        TShiftState Shift;
    };
    const TCase cases[] = {
        {"Enter", VK_RETURN, {}},
        {"F2", VK_F1 + 1, {}},
        {"f12", VK_F1 + 11, {}},
        {"Ctrl+Shift+Tab", VK_TAB, TShiftState{ssCtrl, ssShift}},
        {"Ctrl+Alt+V", 'V', TShiftState{ssCtrl, ssAlt}},
        {"PageDown", VK_NEXT, {}},
        {"Delete", VK_DELETE, {}},
        {"Shift+Down", VK_DOWN, TShiftState{ssShift}},
        {"7", '7', {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Text);
        uint16_t key = 0;
        TShiftState shift;
        ParseKey(c.Text, key, shift);
        EXPECT_EQ(key, c.Key);
        EXPECT_TRUE(shift == c.Shift);
    }
}

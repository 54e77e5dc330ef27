// The selection panel's value logic: putting a range in order by value type, reading dates,
// dropping duplicates against all rows, row comparison, byte lengths.
#include <gtest/gtest.h>

#include "controls/SelectPnl.h"
#include "platform/classes/TypInfo.h"

using namespace plat;
using namespace qm;

namespace {

// One table row: the two range ends, the order settings, and whether RangeInWrongOrder must report
// that the ends need swapping.
struct OrderCase {
    const char* Name;
    std::string Begin, End;
    TRangeOrder Order;
    bool Swap;
};

// Date settings with AutoChangeDateSite on by default; the "auto change off" row shows that a
// reversed date range is then not reported.
TRangeOrder Dates(TDateType t, bool autoChange = true) {
    TRangeOrder o;
    o.ValueType = vt_Date;
    o.DateType = t;
    o.AutoChangeDateSite = autoChange;
    return o;
}
// Only the value type is set; every other field keeps TRangeOrder's defaults.
TRangeOrder Of(TValueType v) {
    TRangeOrder o;
    o.ValueType = v;
    return o;
}
// Turns on the discard text; the rows show that an end equal to it, even with blanks around it,
// stops any swap.
TRangeOrder WithDiscard(TValueType v, const std::string& d) {
    TRangeOrder o = Of(v);
    o.UseDiscard = true;
    o.Discard = d;
    return o;
}
TRangeOrder WithBlank(TValueType v, const std::string& blank) {
    TRangeOrder o = Of(v);
    o.BlankText = blank;
    return o;
}

// Strings compare by bytes, so "10" comes before "9" and "a" after "B". Numbers compare as
// integers, and a non-integer counts as 0. A date that cannot be read counts as 0, so it is
// earlier than any real date. "2004/05" reads as 1 May, later than 30 April. Floats drop inner
// blanks, so "1 0.5" is 10.5, and "x" is 0, above -1. With dt_NoneCare, dates compare as strings
// ('5' > '1'). vt_OtherMask never swaps.
TEST(SelectPanelOrder, DecidesByValueType) {
    const OrderCase cases[] = {
        {"strings B A", "B", "A", Of(vt_String), true},
        {"strings 10 9 byte order", "10", "9", Of(vt_String), false},
        {"numbers 10 9", "10", "9", Of(vt_Number), true},
        {"number not integer counts 0", "abc", "5", Of(vt_Number), false},
        {"number not integer at end", "5", "abc", Of(vt_Number), true},
        {"strings case-sensitive", "a", "B", Of(vt_String), true},
        {"time like strings", "12:00", "08:00", Of(vt_Time), true},
        {"dates one day apart", "2004/05/01", "2004/04/30", Dates(dt_YYYYMMDD), true},
        {"dates in order", "2004/04/30", "2004/05/01", Dates(dt_YYYYMMDD), false},
        {"year-month begin", "2004/05", "2004/04/30", Dates(dt_YYYYMMDD), true},
        {"end no date counts earlier", "2004/04/30", "2004/13/01", Dates(dt_YYYYMMDD), true},
        {"begin no date", "2004/13/01", "2004/04/30", Dates(dt_YYYYMMDD), false},
        {"ROC years", "93/05/01", "93/04/30", Dates(dt_YYMMDD), true},
        {"auto change off", "2004/05/01", "2004/04/30", Dates(dt_YYYYMMDD, false), false},
        {"date type none cares: strings", "2004/5/1", "2004/10/1", Dates(dt_NoneCare), true},
        {"discard hyphen", "-", "A", WithDiscard(vt_String, "-"), false},
        {"discard hyphen with blanks", "B", " - ", WithDiscard(vt_String, "-"), false},
        {"discard not used", "B", "-", Of(vt_String), true},
        {"blank text", "  /  /  ", "2004/01/01", WithBlank(vt_String, "  /  /  "), false},
        {"floats", "10.5", "9.75", Of(vt_Float), true},
        {"floats with blanks inside", "1 0.5", "9.75", Of(vt_Float), true},
        {"float fraction zeros", "1.05", "1.5", Of(vt_Float), false},
        {"float not a number", "x", "-1", Of(vt_Float), true},
        {"other mask never", "B", "A", Of(vt_OtherMask), false},
    };
    // SCOPED_TRACE puts the row name on any failure inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RangeInWrongOrder(c.Begin, c.End, c.Order), c.Swap);
    }
}

// Parts are read in the date type's order. Two parts mean day 1 of that month: year/month for
// YYYYMMDD, month/year for MMDDYYYY and DDMMYYYY. Surrounding blanks are trimmed. The ROC forms
// give 93 and 093 as 2004, which is 1911 + 93. A month of 13, 30 February, one part, four parts, a
// non-digit or an empty text all read as 0.
TEST(SelectPanelOrder, ReadsDatesWithOneOrTwoSeparators) {
    TDateTime may1 = EncodeDate(2004, 5, 1);
    struct Case {
        std::string Text, Sign;
        TDateType Type;
        TDateTime Expected;
    } cases[] = {
        {"2004/05/01", "/", dt_YYYYMMDD, may1},
        {" 2004/05 ", "/", dt_YYYYMMDD, may1},
        {"05/2004", "/", dt_MMDDYYYY, may1},
        {"05/01/2004", "/", dt_MMDDYYYY, may1},
        {"05/2004", "/", dt_DDMMYYYY, may1},
        {"01.05.2004", ".", dt_DDMMYYYY, may1},
        {"93/05/01", "/", dt_YYMMDD, may1},
        {"093-05", "-", dt_YYYMMDD, may1},
        {"2004/13/01", "/", dt_YYYYMMDD, 0},
        {"2004/02/30", "/", dt_YYYYMMDD, 0},
        {"2004", "/", dt_YYYYMMDD, 0},
        {"2004/05/01/02", "/", dt_YYYYMMDD, 0},
        {"2004/5a/01", "/", dt_YYYYMMDD, 0},
        {"", "/", dt_YYYYMMDD, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ReadPanelDate(c.Text, c.Sign, c.Type, ""), c.Expected);
    }
    // The last argument is the blank text; a text equal to it reads as 0 rather than being parsed.
    EXPECT_EQ(ReadPanelDate("    /  /  ", "/", dt_YYYYMMDD, "    /  /  "), 0);
}

// Blanks and tabs are trimmed unless the mask starts with '!'; a mask starting with any other
// character, such as '>', still trims.
TEST(SelectPanelOrder, TrimsUnlessTheMaskBeginsWithBang) {
    EXPECT_EQ(TrimForRange("  A1 \t", ""), "A1");
    EXPECT_EQ(TrimForRange("  A1 ", "!99;0; "), "  A1 ");
    EXPECT_EQ(TrimForRange(" A1 ", ">99"), "A1");
}

// Inner blanks are removed and a missing leading digit becomes 0. A '+' and a bare trailing dot
// are dropped, and whole numbers get ".0". Anything unreadable, such as two dots or an empty text,
// becomes "0.0", so TryStrToFloat succeeds on every result.
TEST(SelectPanelOrder, FloatTextsAlwaysReadAsNumbers) {
    const std::pair<std::string, std::string> cases[] = {
        {"12", "12.0"}, {" 1 2.5", "12.5"}, {"-.5", "-0.5"}, {"1.05", "1.05"}, {"abc", "0.0"}, {"", "0.0"},
        {"1.2.3", "0.0"}, {"+7.", "7.0"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(NormalizeFloatText(in), out) << in;
        double d;
        EXPECT_TRUE(TryStrToFloat(NormalizeFloatText(in), d)) << in;
    }
}

// Each pair becomes a row whose caption is the first text and whose single sub-item is the second.
std::vector<TPanelRow> Rows(std::initializer_list<std::pair<std::string, std::string>> rows) {
    std::vector<TPanelRow> r;
    for (const auto& [c, s] : rows) r.push_back({c, {s}});
    return r;
}

TEST(SelectPanelRows, DuplicatesAgainstAllRowsKeepTheFirst) {
    // Sorted by the second column the equal captions are not neighbours.
    auto rows = Rows({{"ABC", "1"}, {"X", "2"}, {"abc", "3"}, {"X", "4"}});
    // cd_None reports nothing, even for the two "X" rows.
    EXPECT_EQ(FindDuplicateRows(rows, cd_None), std::vector<int>{});
    // The "X" at index 3 repeats index 1, and the first one is kept.
    EXPECT_EQ(FindDuplicateRows(rows, cd_CheckCase), std::vector<int>{3});
    // Case-insensitive, "abc" at index 2 also repeats "ABC" at index 0; the vector must match in
    // this order, 3 then 2.
    EXPECT_EQ(FindDuplicateRows(rows, cd_CaseInsensitive), (std::vector<int>{3, 2}));
}

// Column 0 is the caption and column n is sub-item n-1; passing false for ascending flips the sign
// of the result.
TEST(SelectPanelRows, ComparesBySortColumnThenCaptionThenFirstSubItem) {
    TPanelRow a{"b", {"x", "1"}}, b{"a", {"X", "2"}}, c{"a", {"y"}};
    EXPECT_LT(ComparePanelRows(b, a, 0, true), 0);
    EXPECT_GT(ComparePanelRows(b, a, 0, false), 0);
    // Column 1 ties (case-insensitive): the caption decides.
    EXPECT_GT(ComparePanelRows(a, b, 1, true), 0);
    // Column 2: a row without it sorts as empty; on equal captions sub-item 1 decides.
    EXPECT_LT(ComparePanelRows(c, a, 2, true), 0);
    // The captions are both "a", so the first sub-items decide: "X" comes before "y".
    EXPECT_LT(ComparePanelRows(b, c, 0, true), 0);
    EXPECT_EQ(ComparePanelRows(a, a, 2, true), 0);
    // A column past a row's last sub-item reads as an empty string instead of failing.
    EXPECT_EQ(RowColumnText(c, 5), "");
}

// ASCII characters count 1 and each Chinese character 2, so "部门A" is 2 + 2 + 1 = 5.
// DataColumnCaption(i) is "Data" followed by i + 1.
TEST(SelectPanelRows, ByteLengthsCountChineseCharactersTwice) {
    EXPECT_EQ(PanelByteLength("W12"), 3);
    EXPECT_EQ(PanelByteLength("部门A"), 5);
    EXPECT_EQ(DataColumnCaption(0), "Data1");
    EXPECT_EQ(DataColumnCaption(2), "Data3");
}

// The type info gives back the identifier names exactly as declared; the form-description test
// below sets Style by such a name.
TEST(SelectPanelTypes, EnumerationNamesAsStored) {
    EXPECT_EQ(GetEnumName(TTypeInfoOf<TSelectStyle>::Get(), sp_UserChoice), "sp_UserChoice");
    EXPECT_EQ(GetEnumName(TTypeInfoOf<TValueType>::Get(), vt_OtherMask), "vt_OtherMask");
    EXPECT_EQ(GetEnumName(TTypeInfoOf<TDateType>::Get(), dt_YYYMMDD), "dt_YYYMMDD");
    EXPECT_EQ(GetEnumName(TTypeInfoOf<TCheckDuplicate>::Get(), cd_CaseInsensitive), "cd_CaseInsensitive");
}

}  // namespace

/*
 * Builds the option values the report's tests pass in, shaped as the option form fills them. Range
 * and List make the tagged panel values: tag "\x04" with two bounds, or tag "\x05" with one row
 * per code. TOptionValues holds one field per option, with defaults that select everything in plan
 * P1 of the fixture company. Build places each field at its option number, 1 to 13, and writes the
 * choice options as [number, caption]. Tests change a field before Build, or overwrite single
 * elements of its result.
 */
#pragma once
// Option values of the expense budget report as the option form fills them (bounds 1..13).
#include <string>
#include <vector>

#include "platform/core/Variant.h"

namespace xqtest {

// Both bounds empty means no filter, which is the default for every panel below.
inline plat::Variant Range(const std::string& begin, const std::string& end) {
    return plat::VarArrayOf({plat::Variant("\x04"), plat::Variant(begin), plat::Variant(end)});
}
// Each row is [code, "name of " + code]; the parser uses only the code.
inline plat::Variant List(const std::vector<std::string>& codes) {
    std::vector<plat::Variant> v{plat::Variant("\x05")};
    for (const auto& c : codes) v.push_back(plat::VarArrayOf({plat::Variant(c), plat::Variant("name of " + c)}));
    return plat::VarArrayOf(v);
}

struct TOptionValues {
    // Kind must stay within 0..4, Dimension within 0..2 and DateStyle within 0..5, because Build
    // uses them as indexes into its caption tables.
    int Kind = 4;  // 1 department, 2 employee, 3 accounting item, 4 all
    plat::Variant Accounts = Range("", ""), Departments = Range("", ""), Employees = Range("", "");
    std::string Plan = "P1";
    plat::Variant Items = Range("", "");
    bool Foreign = false;
    std::string Currency;
    int Dimension = 1;  // 1 cost bearer, 2 budget item
    plat::Variant SignOff = plat::VarArrayOf({plat::Variant("签核"), plat::Variant(false), plat::Variant("S01"),
                                              plat::Variant("制表："), plat::Variant("审核："), plat::Variant("核准：")});
    plat::Variant Footer = plat::VarArrayOf({plat::Variant("页脚"), plat::Variant(false), plat::Variant("F01"),
                                             plat::Variant("测试公司 财务部"), plat::Variant(""), plat::Variant("")});
    int DateStyle = 1;
    std::string PrintDate = "20261212";

    plat::Variant Build() const {
        static const char* const kinds[] = {"", "部门", "员工", "核算项目", "全部"};
        static const char* const dims[] = {"", "费用承担中心 ", "费用预算项目"};
        static const char* const styles[] = {"", "公历 YYYYMMDD", "公历 MMDDYYYY", "公历 DDMMYYYY", "民国年 YYMMDD",
                                             "民国年 YYYMMDD"};
        // Bounds 1..13 make v[n] the option numbered n, the number that ParseExpenseOptions'
        // errors cite.
        plat::Variant v = plat::VarArrayCreate({1, 13});
        v[1] = plat::VarArrayOf({plat::Variant(Kind), plat::Variant(kinds[Kind])});
        v[2] = Accounts;
        v[3] = Departments;
        v[4] = Employees;
        v[5] = plat::Variant(Plan);
        v[6] = Items;
        // The foreign-currency flag travels as "Y" or "N", as the form sends it, not as a boolean.
        v[7] = plat::Variant(Foreign ? "Y" : "N");
        v[8] = plat::Variant(Currency);
        v[9] = plat::VarArrayOf({plat::Variant(Dimension), plat::Variant(dims[Dimension])});
        v[10] = SignOff;
        v[11] = Footer;
        v[12] = plat::VarArrayOf({plat::Variant(DateStyle), plat::Variant(styles[DateStyle])});
        v[13] = plat::Variant(PrintDate);
        return v;
    }
};

}  // namespace xqtest

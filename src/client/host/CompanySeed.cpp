// The sample company: master data, lookup definitions, message catalogue, budgets and a year of
// expenses, written deterministically (a fixed pseudo-random sequence, no clock), so every
// installation built from the same sources holds the same rows and tests may name them.
#include <sqlite3.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "client/host/CompanyDb.h"
#include "platform/core/Exceptions.h"

using namespace plat;

namespace host {

namespace {

// A small linear congruential sequence with a fixed seed: the same numbers on every machine.
class TSequence {
public:
    // Two sequences built with the same seed return the same numbers in the same order, so every
    // value drawn from one depends on how many draws came before it.
    explicit TSequence(uint64_t seed) : fState(seed) {}
    // Advances the 64-bit state by one multiply-and-add step, wrapping modulo 2^64 as unsigned
    // arithmetic does. It answers the upper 31 bits of the new state, because the shift by 33
    // drops the low bits.
    uint32_t Next() {
        fState = fState * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(fState >> 33);
    }
    // Answers a number from 0 to n-1 by taking Next() modulo n, so n must be positive. Below(3)
    // gives 0, 1 or 2.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    // Both ends are included: Between(1, 3) is 1 + Below(3), so 1, 2 or 3.
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

private:
    uint64_t fState;
};

// Writes rows through a handle it does not own; CreateSampleCompany opens and closes the
// connection around it.
class TWriter {
public:
    explicit TWriter(sqlite3* db) : fDb(db) {}
    // sqlite3_exec runs every statement in the text in turn, so the whole schema can be passed as
    // one string; the first failing statement stops the run.
    void Exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(fDb, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            // SQLite may leave err null, so the message falls back to a fixed word. The buffer
            // SQLite allocated is released with sqlite3_free before the throw.
            std::string why = err ? err : "unknown";
            sqlite3_free(err);
            throw Exception("Writing the sample company failed: " + why);
        }
    }
    // Inserts one row; values are bound as texts, numbers written as "#<number>" are bound as
    // numbers.
    void Insert(const std::string& table, const std::vector<std::string>& values) {
        // The table name is pasted into the SQL while the values go through placeholders. No
        // column list is given, so each row must supply one value per column, in table order.
        std::string sql = "INSERT INTO " + table + " VALUES (";
        // One "?" per value: three values give "VALUES (?,?,?)".
        for (size_t i = 0; i < values.size(); ++i) sql += i ? ",?" : "?";
        sql += ")";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(fDb, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw Exception("Writing the sample company failed: " + std::string(sqlite3_errmsg(fDb)));
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string& v = values[i];
            // A lone "#" stays text because the size must exceed one. Any longer text starting
            // with "#" is bound as a number: the PHRASE rows pass "#1" and "#2" and store the
            // integers 1 and 2.
            if (v.size() > 1 && v[0] == '#') {
                std::string n = v.substr(1);
                // A dot decides the kind: "#1234.50" from Num binds the double 1234.5, and "#7"
                // from Int binds the integer 7. Text after "#" that is not a number makes
                // std::stod or std::stoll throw std::invalid_argument rather than plat::Exception.
                if (n.find('.') != std::string::npos) sqlite3_bind_double(st, static_cast<int>(i + 1), std::stod(n));
                else sqlite3_bind_int64(st, static_cast<int>(i + 1), std::stoll(n));
            } else {
                // SQLITE_TRANSIENT makes SQLite take its own copy of the text before the call
                // returns.
                sqlite3_bind_text(st, static_cast<int>(i + 1), v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            }
        }
        // One step completes an INSERT. The statement is finalized before rc is checked, so a
        // failing row leaves no prepared statement behind.
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw Exception("Writing the sample company failed (" + table + "): " + std::string(sqlite3_errmsg(fDb)));
    }

private:
    sqlite3* fDb;
};

// Formats a money amount for Insert: 270.013 becomes "#270.01", which is bound as a double.
std::string Num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "#%.2f", v);
    return buf;
}
// Four decimals for exchange rates: 0.048 becomes "#0.0480".
std::string Rate(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "#%.4f", v);
    return buf;
}
// Bound as an integer by Insert: 12 becomes "#12".
std::string Int(long long v) { return "#" + std::to_string(v); }
// Two digits with a leading zero, so 3 gives "03". It carries no "#", so it stays text when joined
// into a period.
std::string Two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// ---- Messages the module raises: type, id, simplified Chinese, English. ----------------------
struct TMessage {
    const char* Type;
    const char* Id;
    const char* Chs;
    const char* Eng;
};
const TMessage Messages[] = {
    {"E", "000001", "%s 不存在。请检查输入的代码，或按 F2 从列表中选择。",
     "%s does not exist. Check the code you entered, or press F2 and choose one from the list."},
    {"E", "000005", "日期不正确，请按您的日期格式输入一个有效的日期。%s",
     "The date is not valid. Enter a real date in your date format. %s"},
    {"E", "000006", "无法连接应用服务器，报表不能运行。请检查 OrreryC.ini 中的服务器地址和端口，确认应用服务器已启动后再试。",
     "Cannot connect to the application server, so the report cannot run. Check the server address and port in "
     "OrreryC.ini and make sure the application server is running, then try again."},
    {"E", "000013", "应用服务器没有接受这份报表作业：%s 请修正后重新提交，或联系系统管理员。",
     "The application server did not accept the report job: %s Correct the problem and submit again, or ask your "
     "system administrator."},
    {"E", "000015", "找不到客户端的安装信息（注册表 Software\\QMB\\Orrery）。请重新安装客户端，或请系统管理员检查安装。",
     "The client installation is not registered (registry key Software\\QMB\\Orrery). Install the client again or ask "
     "your system administrator to check the installation."},
    {"E", "000016", "OrreryC.ini 中没有设置应用服务器地址（[Server Information] ComputerName）。请填写服务器地址后再试。",
     "OrreryC.ini names no application server ([Server Information] ComputerName). Enter the server's address, then "
     "try again."},
    {"E", "000030", "报表条件无法写入作业：%s 请关闭窗口，重新打开报表后再试。",
     "The report conditions could not be put into the job: %s Close the window, open the report again and retry."},
    {"E", "000036", "这个报表模块不属于当前程序，不能运行。请确认模块文件名与程序代码一致，或联系系统管理员。",
     "This report module does not belong to the program, so it cannot run. Make sure the module's file name matches "
     "the program code, or ask your system administrator."},
    {"E", "000037", "必填的条件还没有输入。请先输入该条件，再按确定。",
     "A required condition is empty. Fill it in, then confirm again."},
    {"E", "000038", "主程序传来的参数不完整，报表窗口将关闭。请从主程序重新启动报表；若仍出现此信息，请联系系统管理员。",
     "The host passed incomplete parameters, so the report window will close. Start the report again from the main "
     "program; if this message comes again, ask your system administrator."},
    {"E", "100082", "%s不能早于%s，请重新输入日期。", "%s cannot be earlier than %s. Enter the date again."},
    {"I", "000003", "这份报表没有可以提交的条件。%s 请联系系统管理员检查报表设置。",
     "This report has no conditions to submit. %s Ask your system administrator to check the report's settings."},
    {"I", "000004", "报表作业已提交，作业编号 %s。完成后可在作业队列中查看结果。",
     "The report job was submitted as job %s. You can see the result in the job queue when it is done."},
    {"I", "000005", "至少要保留一种报表生成方式，请勾选后再继续。%s",
     "Keep at least one way of producing the report checked. %s"},
    {"I", "000008", "输入的代码", "The code entered"},
    {"I", "000009", "指定的生成时间不是有效的日期和时间，", "The generation time is not a valid date and time; "},
    {"I", "000010", "请检查输入的日期和时、分、秒。", "check the date, hours, minutes and seconds you entered."},
    {"I", "000011", "打印日期无法写入作业。", "the print date could not be put into the job."},
    {"W", "000002", "%s的项数不对：应为 %s 项，实际上限为 %s。报表没有提交，请联系系统管理员。",
     "%s has the wrong number of entries: %s expected, upper bound %s. The report was not submitted; ask your "
     "system administrator."},
    {"W", "000003", "%s（共 %s 项）的第 %s 项是空的。报表没有提交，请检查该条件后再试。",
     "%s (%s entries): entry %s is empty. The report was not submitted; check that condition and try again."},
    {"W", "000004", "%s不存在，请重新输入或按 F2 选择。", "%s does not exist. Enter it again or press F2 to choose one."},
    {"W", "000014", "主程序传来的条件值与报表的条件不符，没有自动执行。请检查窗口中的条件后再确定。",
     "The values the host passed do not fit the report's conditions, so nothing ran automatically. Check the "
     "conditions in the window, then confirm."},
    {"R", "100235", "页脚编号", "Footer code"},
    {"R", "100236", "签核编号", "Sign-off code"},
    {"R", "200235", "条件方案未能完全恢复，部分条件可能与保存时不同，请检查后再使用。",
     "The condition scheme could not be restored completely; some conditions may differ from when it was saved. "
     "Check them before you go on."},
};

// ---- Lookup definitions: id, sub-id, mode, caption, SQL, titles, answered columns, search column.
// Mode "C" answers QueryData/CheckValue (the keys bind to ?1, ?2, ...), mode "F" fills the lookup
// window (the window answers the first RETURNCOLS columns; 0 = all). SOURCE "SCHEMES" asks the
// application server's scheme store instead of the database.
struct TLookup {
    const char* Id;
    const char* Sub;
    const char* Mode;
    const char* Caption;
    const char* Sql;
    const char* Titles;
    // Written as integers through Int; every entry below has SearchCol 0.
    int ReturnCols;
    int SearchCol;
    const char* Source;
};
// Id and sub-id repeat across modes (CMSMS 01 has both a C and an F entry), so an entry is told
// apart by id, sub-id and mode. The CMSMT entry joins CMSMS twice, once for kind '1' and once for
// kind '2', and COALESCE turns a missing match into empty texts. The GENES entry has no SQL
// because its source is not the database.
const TLookup Lookups[] = {
    {"ADMMB", "01", "C", "程序资料",
     "SELECT MB002, MB001, MB003, MB004, MB005, MB006, MB007, MB008 FROM ADMMB WHERE MB001 = ?1", "", 0, 0, "DB"},
    {"ADMMB", "11", "C", "程序查询设置", "SELECT MB001, MB002, MB003, MB006 FROM ADMMB WHERE MB001 = ?1", "", 0, 0,
     "DB"},
    {"CMSMT", "01", "C", "程序预设页脚签核",
     "SELECT T.MT002, T.MT003, COALESCE(F.MS003, ''), COALESCE(F.MS004, ''), COALESCE(F.MS005, ''), "
     "COALESCE(F.MS006, ''), T.MT004, T.MT005, COALESCE(S.MS003, ''), COALESCE(S.MS004, ''), COALESCE(S.MS005, ''), "
     "COALESCE(S.MS006, '') FROM CMSMT T LEFT JOIN CMSMS F ON F.MS001 = '1' AND F.MS002 = T.MT002 "
     "LEFT JOIN CMSMS S ON S.MS001 = '2' AND S.MS002 = T.MT004 WHERE T.MT001 = ?1",
     "", 0, 0, "DB"},
    {"CMSMS", "01", "C", "页脚签核", "SELECT MS002, MS004, MS005, MS006 FROM CMSMS WHERE MS001 = ?1 AND MS002 = ?2", "",
     0, 0, "DB"},
    {"CMSMS", "01", "F", "页脚 / 签核信息查询",
     "SELECT MS002, MS003, MS004, MS005, MS006 FROM CMSMS WHERE MS001 = ?1 ORDER BY MS002",
     "编号|名称|第一行|第二行|第三行", 0, 0, "DB"},
    {"CMSMA", "02", "C", "web报表网站设置", "SELECT MA002, MA003 FROM CMSMA WHERE MA001 = 'WebReportSite'", "", 0, 0,
     "DB"},
    {"GENES", "01", "C", "条件方案", "", "", 0, 0, "SCHEMES"},
    {"OMSMG", "01", "C", "费用预算方案",
     "SELECT MG001, MG002, MG003, MG004, MG005, MG006, MG007 FROM OMSMG WHERE MG001 = ?1", "", 0, 0, "DB"},
    {"OMSMG", "01", "F", "费用预算方案查询",
     "SELECT MG001, MG002, MG003, MG004, MG005, MG006 FROM OMSMG ORDER BY MG001",
     "方案编号|方案名称|年度|开始日期|结束日期|币种", 2, 0, "DB"},
    {"CMSME", "01", "C", "部门", "SELECT ME001, ME002, ME003, ME004 FROM CMSME WHERE ME001 = ?1", "", 0, 0, "DB"},
    {"CMSME", "01", "F", "部门信息查询",
     "SELECT E.ME001, E.ME002, COALESCE(P.ME002, ''), COALESCE(V.MV002, '') FROM CMSME E "
     "LEFT JOIN CMSME P ON P.ME001 = E.ME003 LEFT JOIN CMSMV V ON V.MV001 = E.ME004 ORDER BY E.ME001",
     "部门编号|部门名称|上级部门|负责人", 2, 0, "DB"},
    {"CMSMV", "01", "C", "员工", "SELECT MV001, MV002, MV003, MV004 FROM CMSMV WHERE MV001 = ?1", "", 0, 0, "DB"},
    {"CMSMV", "01", "F", "员工信息查询",
     "SELECT V.MV001, V.MV002, V.MV003, COALESCE(E.ME002, ''), V.MV004 FROM CMSMV V "
     "LEFT JOIN CMSME E ON E.ME001 = V.MV003 ORDER BY V.MV001",
     "员工编号|姓名|部门编号|部门名称|职务", 2, 0, "DB"},
    {"ACTMF", "10", "C", "核算项目", "SELECT MF001, MF002, MF003, MF004, MF005 FROM ACTMF WHERE MF001 = ?1", "", 0, 0,
     "DB"},
    {"ACTMF", "10", "F", "核算项目信息查询",
     "SELECT MF001, MF002, MF005, MF004 FROM ACTMF WHERE MF006 = 'Y' ORDER BY MF001", "科目编号|科目名称|类别|级次", 2,
     0, "DB"},
    {"CMSMF", "01", "C", "币种", "SELECT MF001, MF002, MF003, MF004 FROM CMSMF WHERE MF001 = ?1", "", 0, 0, "DB"},
    {"CMSMF", "01", "F", "币种信息查询", "SELECT MF001, MF002, MF003, MF004 FROM CMSMF ORDER BY MF001",
     "币种|名称|符号|汇率", 2, 0, "DB"},
    {"QMBMA", "04", "C", "系统用户", "SELECT MA001, MA002, MA003, MA004 FROM QMBMA WHERE MA001 = ?1", "", 0, 0, "DB"},
    {"QMBMA", "04", "F", "系统用户查询",
     "SELECT U.MA001, U.MA002, U.MA003, U.MA004, COALESCE(E.ME002, '') FROM QMBMA U "
     "LEFT JOIN CMSME E ON E.ME001 = U.MA005 WHERE U.MA007 = 'Y' ORDER BY U.MA001",
     "用户编号|姓名|手机号码|邮箱地址|部门", 4, 0, "DB"},
    {"OMSMC", "02", "C", "费用预算项目", "SELECT MC001, MC002, MC003, MC004, MC005 FROM OMSMC WHERE MC001 = ?1", "",
     0, 0, "DB"},
    {"OMSMC", "02", "F", "费用预算项目", "SELECT MC001, MC002, MC003 FROM OMSMC ORDER BY MC001",
     "项目编号|项目名称|上级项目", 1, 0, "DB"},
    {"PHRASE", "01", "F", "常用词组", "SELECT PH003 FROM PHRASE WHERE PH001 IN ('', ?1) ORDER BY PH001, PH002",
     "常用词组", 1, 0, "DB"},
};

// Tables a module may read through SIMPLESQL.
const char* const ReadableTables[] = {"QMBINTMA", "QMBMA", "CMSME", "CMSMV", "ACTMF", "CMSMF", "OMSMG",
                                      "OMSMC",    "CMSMS", "CMSMT", "ADMMB", "CMSMA", "OMSMH", "OMSTA"};

// Sales decides three things: the department gets four employees instead of three, its expenses
// post to the item's SalesAccount, and the adjusted plan raises its budgets from month 7.
struct TDept {
    const char* Code;
    const char* Name;
    const char* Parent;
    bool Sales;
};
// Parent is empty for top-level departments; every other Parent names a code from this table. With
// three sales departments the loop below creates 3 × 4 + 11 × 3 = 45 employees.
const TDept Depts[] = {
    {"1000", "总经理办公室", "", false}, {"2000", "财务部", "", false},      {"2100", "会计科", "2000", false},
    {"2200", "资金科", "2000", false},    {"3000", "人力资源部", "", false}, {"4000", "行政部", "", false},
    {"5000", "销售部", "", true},         {"5100", "华东销售组", "5000", true}, {"5200", "华南销售组", "5000", true},
    {"6000", "研发中心", "", false},      {"6100", "软件开发组", "6000", false}, {"6200", "测试组", "6000", false},
    {"7000", "采购部", "", false},        {"8000", "仓储物流部", "", false},
};

// A name is one surname plus one given name: 24 × 32 = 768 combinations, far more than 45, so the
// retry loop that rejects repeats always finds a free name.
const char* const Surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙",
                                "马", "朱", "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋"};
const char* const GivenNames[] = {"伟",   "芳", "娜", "秀英", "敏", "静", "丽",   "强", "磊",   "军", "洋",
                                  "勇",   "艳", "杰", "娟",   "涛", "明", "超",   "秀兰", "霞", "平", "刚",
                                  "桂英", "建华", "晓东", "志强", "海燕", "文博", "雪梅", "思远", "嘉怡", "子涵"};
// The first employee of each department always gets Titles[0]. The others draw from Titles[1]
// onward, so none of them gets it.
const char* const Titles[] = {"经理", "主管", "专员", "助理", "工程师", "会计"};

// Entries with an empty Parent are groups: they have no accounts, spending or texts, and they are
// skipped when expenses are drawn or budgets written.
struct TItem {
    const char* Code;
    const char* Name;
    const char* Parent;
    const char* SalesAccount;   // accounting item when the bearer is a sales department
    const char* AdminAccount;   // otherwise
    int Monthly;                // typical monthly spending of a department (local currency)
    double Rate;                // the share of its budget the company expects to spend
    const char* Texts[3];       // line descriptions
};
// 21 entries, 5 of them groups, which leaves 16 items that take expenses and budgets.
const TItem Items[] = {
    {"01", "日常办公费用", "", "", "", 0, 0, {}},
    {"0101", "办公用品", "01", "660201", "660201", 1800, 0.78, {"购买打印纸和文具", "办公耗材采购", "购买硒鼓墨盒"}},
    {"0102", "通讯费", "01", "660203", "660203", 1200, 0.92, {"手机话费报销", "宽带费用", "快递及邮寄费"}},
    {"0103", "水电物业费", "01", "660204", "660204", 2500, 0.88, {"办公室电费", "物业管理费", "饮用水费用"}},
    {"0104", "房屋租金", "01", "660205", "660205", 9000, 0.97, {"办公室月租金", "仓库租金分摊", "会议室租用"}},
    {"02", "差旅费用", "", "", "", 0, 0, {}},
    {"0201", "交通费", "02", "660101", "660202", 3000, 1.12, {"高铁票", "机票", "市内打车费"}},
    {"0202", "住宿费", "02", "660101", "660202", 2600, 0.83, {"出差住宿", "客户拜访住宿", "展会期间住宿"}},
    {"0203", "出差补贴", "02", "660101", "660202", 1500, 0.70, {"出差伙食补贴", "出差补助", "外勤补贴"}},
    {"03", "业务费用", "", "", "", 0, 0, {}},
    {"0301", "业务招待费", "03", "660102", "660207", 2800, 1.08, {"客户接待餐费", "商务宴请", "节日客户礼品"}},
    {"0302", "广告宣传费", "03", "660103", "660103", 4000, 0.64, {"网络广告投放", "宣传册印刷", "展会展位费"}},
    {"0303", "会议费", "03", "660104", "660208", 1600, 0.86, {"季度销售会议", "部门会议场地", "培训会议茶歇"}},
    {"04", "人力费用", "", "", "", 0, 0, {}},
    {"0401", "培训费", "04", "660206", "660206", 1400, 0.75, {"外部培训课程", "职业资格考试费", "内训讲师费"}},
    {"0402", "招聘费", "04", "660209", "660209", 900, 0.61, {"招聘网站年费", "校园招聘场地", "猎头服务费"}},
    {"0403", "员工福利费", "04", "660210", "660210", 1300, 0.95, {"节日福利", "团队建设活动", "员工体检"}},
    {"05", "其他费用", "", "", "", 0, 0, {}},
    {"0501", "运输费", "05", "660105", "660211", 2200, 0.90, {"货物运输费", "样品寄送", "物流配送费"}},
    {"0502", "银行手续费", "05", "660302", "660302", 300, 1.04, {"转账手续费", "汇款手续费", "网银年费"}},
    {"0503", "研发材料费", "05", "660401", "660401", 2000, 0.80, {"测试样机采购", "开发板及元器件", "软件许可费"}},
};

// Level 1 accounts are totals with no Parent; each level 2 account names its total as Parent, and
// only level 2 accounts receive expenses.
struct TAccount {
    const char* Code;
    const char* Name;
    const char* Parent;
    int Level;
    const char* Kind;
};
// Every SalesAccount and AdminAccount code used in Items appears here at level 2.
const TAccount Accounts[] = {
    {"6601", "销售费用", "", 1, "损益"},           {"660101", "销售费用-差旅费", "6601", 2, "损益"},
    {"660102", "销售费用-业务招待费", "6601", 2, "损益"}, {"660103", "销售费用-广告宣传费", "6601", 2, "损益"},
    {"660104", "销售费用-会议费", "6601", 2, "损益"},   {"660105", "销售费用-运输费", "6601", 2, "损益"},
    {"6602", "管理费用", "", 1, "损益"},           {"660201", "管理费用-办公费", "6602", 2, "损益"},
    {"660202", "管理费用-差旅费", "6602", 2, "损益"},   {"660203", "管理费用-通讯费", "6602", 2, "损益"},
    {"660204", "管理费用-水电物业费", "6602", 2, "损益"}, {"660205", "管理费用-租赁费", "6602", 2, "损益"},
    {"660206", "管理费用-培训费", "6602", 2, "损益"},   {"660207", "管理费用-业务招待费", "6602", 2, "损益"},
    {"660208", "管理费用-会议费", "6602", 2, "损益"},   {"660209", "管理费用-招聘费", "6602", 2, "损益"},
    {"660210", "管理费用-职工福利费", "6602", 2, "损益"}, {"660211", "管理费用-运输费", "6602", 2, "损益"},
    {"6603", "财务费用", "", 1, "损益"},           {"660302", "财务费用-手续费", "6603", 2, "损益"},
    {"6604", "研发费用", "", 1, "损益"},           {"660401", "研发费用-材料费", "6604", 2, "损益"},
};

// Rate is the value of one unit in the local currency. The entry with rate 1.0 is the one marked
// "Y" when CMSMF is written.
struct TCurrency {
    const char* Code;
    const char* Name;
    const char* Symbol;
    double Rate;
};
const TCurrency Currencies[] = {
    {"RMB", "人民币", "¥", 1.0}, {"USD", "美元", "$", 7.1}, {"HKD", "港币", "HK$", 0.91},
    {"JPY", "日元", "J¥", 0.048}, {"EUR", "欧元", "€", 7.8},
};

// Gregorian rule: a year divisible by 4 is a leap year unless it is divisible by 100 and not by
// 400. So 1900 is not a leap year and 2000 is.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// m must be 1 to 12, since it indexes the table from zero.
int DaysIn(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : d[m - 1];
}
// 0 = Sunday (Zeller-like, Gregorian).
int WeekDay(int y, int m, int d) {
    // One offset per month. For January and February the year is taken one lower, so that year's
    // leap day is not yet counted. The year, its leap corrections, the offset and the day are then
    // summed modulo 7.
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

}  // namespace

// Builds the whole file inside one transaction. On any failure it closes the connection, removes
// the file and passes the exception on, so no half-written database is left.
void CreateSampleCompany(const std::string& fileName, const std::string& webReportSite) {
    std::error_code ec;
    // Errors go into ec and are ignored, because a missing file or an existing folder is normal
    // here; a real problem surfaces when sqlite3_open_v2 fails.
    std::filesystem::remove(fileName, ec);
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), ec);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(fileName.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite still hands back a handle carrying the reason, which must be closed, unless it
        // could not allocate one at all.
        std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw Exception("Cannot create the company database \"" + fileName + "\": " + why);
    }
    try {
        TWriter w(db);
        // The rollback journal is deleted at the end of the transaction, so only the database file
        // remains once the write finishes.
        w.Exec("PRAGMA journal_mode = DELETE");
        // Schema and all rows commit together, and a failure before COMMIT leaves nothing written
        // when the connection closes.
        w.Exec("BEGIN");
        w.Exec(CompanySchemaSql());
        // The version is passed without "#", so it is stored as text, e.g. "1".
        w.Insert("SCHEMAINFO", {"version", std::to_string(CompanySchemaVersion)});
        w.Insert("SCHEMAINFO", {"company", "C01"});
        w.Insert("SCHEMAINFO", {"database", "DB1"});
        w.Insert("COMPANY", {"C01", "华源商贸有限公司", "华源商贸", "RMB"});

        // System information of the company (GetSysInfo answers every row in SEQ order).
        const std::vector<std::vector<std::string>> sys = {
            {"Sys001", "1", "日期格式类型：1 年月日，2 月日年，3 日月年，4/5 民国年"},
            {"Sys002", "/", "日期分隔符"},
            {"QMB002", "华源商贸", "窗口标题中显示的公司简称"},
            {"Sys003", "RMB", "本位币"},
            {"Sys004", "01", "会计年度起始月份"},
            {"Sys005", "华源商贸有限公司", "公司全称"},
            {"Sys006", "2", "金额小数位数"},
            {"SYS007", "按商品大类", "商品分类方式一"},
            {"SYS008", "按品牌", "商品分类方式二"},
            {"SYS009", "按产地", "商品分类方式三"},
            {"SYS010", "按季节", "商品分类方式四"},
            {"SYS026", "1", "日期类型：2 表示不使用民国年"},
            {"SYS181", "Y", "显示 web报表 按钮"},
        };
        // SEQ is i + 1, so the 13 rows are numbered 1 to 13 in the order listed.
        for (size_t i = 0; i < sys.size(); ++i)
            w.Insert("SYSINFO", {"C01", sys[i][0], sys[i][1], sys[i][2], Int(static_cast<long long>(i + 1))});

        w.Insert("QMBINTMA", {"StartupPortal", "是否启用门户（Y/N）", "N"});
        w.Insert("QMBINTMA", {"Portal WS", "门户 Web Service 地址", "http://127.0.0.1:2290/PortalWS"});
        w.Insert("QMBINTMA", {"CompanyName", "公司名称", "华源商贸有限公司"});

        // No column names are given, so MSGCAT, LOOKUPDEF and SQLTABLES must declare their columns
        // in the same order as these values.
        for (const auto& m : Messages) w.Insert("MSGCAT", {m.Type, m.Id, m.Chs, m.Eng});
        for (const auto& l : Lookups)
            w.Insert("LOOKUPDEF", {l.Id, l.Sub, l.Mode, l.Caption, l.Sql, l.Titles, Int(l.ReturnCols), Int(l.SearchCol),
                                   l.Source});
        for (const char* t : ReadableTables) w.Insert("SQLTABLES", {t});

        // The first column is either empty or the user code U001. The PHRASE lookup answers both
        // kinds through IN ('', ?1).
        w.Insert("PHRASE", {"", "#1", "费用已核对无误"});
        w.Insert("PHRASE", {"", "#2", "请按预算执行"});
        w.Insert("PHRASE", {"U001", "#1", "本月费用汇总"});

        // Programs.
        w.Insert("ADMMB", {"XQTR37", "费用预算执行表", "XQT", "R", "Y", "N", "12370000", "Expense Budget Report"});
        w.Insert("ADMMB", {"XQTR38", "费用明细表", "XQT", "R", "N", "N", "12380000", "Expense Detail Report"});
        // Each program names a footer code and a sign-off code. The CMSMT lookup finds them only
        // among CMSMS rows of kind '1' and '2' respectively, which is why F01 to F03 are written
        // as kind 1 and S01 to S03 as kind 2.
        w.Insert("CMSMT", {"XQTR37", "F01", "Y", "S01", "Y"});
        w.Insert("CMSMT", {"XQTR38", "F02", "N", "S02", "N"});
        w.Insert("CMSMS", {"1", "F01", "标准页脚", "华源商贸有限公司 财务部", "本表金额单位：元", "仅供内部管理使用"});
        w.Insert("CMSMS", {"1", "F02", "简要页脚", "华源商贸有限公司", "", ""});
        w.Insert("CMSMS", {"1", "F03", "预算页脚", "预算执行数据截至制表日", "超预算项目请说明原因", "财务部编制"});
        w.Insert("CMSMS", {"2", "S01", "三级签核", "制表：", "审核：", "核准："});
        w.Insert("CMSMS", {"2", "S02", "两级签核", "经办：", "主管：", ""});
        w.Insert("CMSMS", {"2", "S03", "财务签核", "会计：", "财务经理：", "总经理："});
        // The only row that carries the caller's webReportSite. The CMSMA lookup reads it by the
        // fixed key WebReportSite.
        w.Insert("CMSMA", {"WebReportSite", webReportSite, "web报表网站地址（查看器页面在其下 /Server/ReportView.aspx）"});

        for (const auto& c : Currencies)
            w.Insert("CMSMF", {c.Code, c.Name, c.Symbol, Rate(c.Rate), c.Rate == 1.0 ? "Y" : "N"});
        for (const auto& a : Accounts)
            w.Insert("ACTMF", {a.Code, a.Name, a.Parent, Int(a.Level), a.Kind, a.Level == 1 ? "N" : "Y"});
        for (const auto& it : Items) {
            // A non-empty Parent marks a leaf, written at level 2 with "Y"; groups get level 1 and
            // "N". Only AdminAccount is stored, even for items that post to SalesAccount.
            bool leaf = it.Parent[0] != 0;
            w.Insert("OMSMC", {it.Code, it.Name, it.Parent, Int(leaf ? 2 : 1), leaf ? "Y" : "N", it.AdminAccount});
        }

        // Employees: three per department, names from fixed lists, unique.
        TSequence seq(20260101);
        struct TEmp {
            std::string Code, Name, Dept;
        };
        std::vector<TEmp> emps;
        std::vector<std::string> used;
        int n = 0;
        for (const auto& d : Depts) {
            int count = d.Sales ? 4 : 3;
            for (int k = 0; k < count; ++k) {
                std::string name;
                do {
                    name = std::string(Surnames[seq.Below(std::size(Surnames))]) + GivenNames[seq.Below(std::size(GivenNames))];
                } while (std::find(used.begin(), used.end(), name) != used.end());
                used.push_back(name);
                // n counts across all departments, so codes run E0001, E0002 and on without
                // restarting per department.
                ++n;
                char code[16];
                std::snprintf(code, sizeof code, "E%04d", n);
                emps.push_back({code, name, d.Code});
                char mobile[16];
                // 10000000 + Below(89999999) lies from 10000000 to 99999998, always eight digits.
                // With the prefix, every number has eleven digits and fits the buffer.
                std::snprintf(mobile, sizeof mobile, "139%08d", 10000000 + seq.Below(89999999));
                std::string mail = std::string("e") + std::to_string(n) + "@huayuan.example";
                char hired[16];
                // Twenty followed by 10 to 24 for the year, then month 1 to 12 and day 1 to 28.
                // Capping the day at 28 keeps every drawn day valid in any month.
                std::snprintf(hired, sizeof hired, "20%02d%02d%02d", 10 + seq.Below(15), 1 + seq.Below(12), 1 + seq.Below(28));
                // k == 0 takes the fixed manager title without a draw, so the first employee of a
                // department uses one draw fewer than the others.
                w.Insert("CMSMV", {code, name, d.Code, k == 0 ? "经理" : Titles[1 + seq.Below(std::size(Titles) - 1)],
                                   mobile, mail, hired});
            }
        }
        // Departments are written after the employees because each names its manager: the first
        // employee found for it, which is the k == 0 one created above.
        for (const auto& d : Depts) {
            std::string manager;
            for (const auto& e : emps)
                if (e.Dept == d.Code) {
                    manager = e.Code;
                    break;
                }
            w.Insert("CMSME", {d.Code, d.Name, d.Parent, manager, "Y"});
        }

        // Users: the default U001 and a few more, tied to employees for their names and contacts.
        w.Insert("QMBMA", {"U001", "王建国", "13800000001", "u001@huayuan.example", "2000", "CHS", "Y"});
        w.Insert("QMBMA", {"U002", "李晓梅", "13800000002", "u002@huayuan.example", "5000", "CHS", "Y"});
        w.Insert("QMBMA", {"U003", "张志强", "13800000003", "u003@huayuan.example", "6000", "CHS", "Y"});
        w.Insert("QMBMA", {"U004", "陈静", "13800000004", "u004@huayuan.example", "3000", "CHS", "Y"});
        // U005 is the one user flagged "N". The user lookup window selects only MA007 = 'Y', so
        // U005 is not offered there, while the C lookup still finds it by code.
        w.Insert("QMBMA", {"U005", "周思远", "", "u005@huayuan.example", "2100", "CHS", "N"});
        w.Insert("QMBMA", {"ADMIN", "系统管理员", "", "admin@huayuan.example", "1000", "CHS", "Y"});

        // Budget plans of 2026: the approved plan and an adjusted one (10% more for sales).
        const int year = 2026;
        w.Insert("OMSMG", {"B2026", "2026年度费用预算", "2026", "20260101", "20261231", "RMB", "Y", "年初核定"});
        w.Insert("OMSMG", {"B2026A", "2026年度费用预算（调整）", "2026", "20260101", "20261231", "RMB", "Y",
                           "七月调整销售费用"});
        w.Insert("OMSMG", {"B2025", "2025年度费用预算", "2025", "20250101", "20251231", "RMB", "N", "已结案"});
        // Budget rows are written only for these two plans; B2025 gets its header row alone.
        const char* plans[] = {"B2026", "B2026A"};

        // A year of expenses: on every working day a few documents of one to three lines. What
        // was spent per department, employee and accounting item and budget item is kept for
        // the budgets below.
        std::map<std::pair<std::string, std::string>, double> spentByDept, spentByEmp;  // (bearer, item)
        std::map<std::string, double> spentByAccount;
        // docNo is never reset, so document numbers keep rising across months.
        int docNo = 0;
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= DaysIn(year, m); ++d) {
                int wd = WeekDay(year, m, d);
                // WeekDay numbers Sunday 0 and Saturday 6, so weekends get no documents.
                if (wd == 0 || wd == 6) continue;
                int docs = seq.Between(1, 3);
                for (int k = 0; k < docs; ++k) {
                    ++docNo;
                    // Each document goes to an employee of any department, each equally likely.
                    const TEmp& e = emps[seq.Below(static_cast<int>(emps.size()))];
                    bool sales = false;
                    // The department found here sets the flag that chooses the sales or admin
                    // account for every line of this document.
                    for (const auto& dp : Depts)
                        if (e.Dept == dp.Code) sales = dp.Sales;
                    char doc[24];
                    // "FY", the year, the two-digit month and docNo in four digits: month 3 with
                    // docNo 42 gives "FY<year>030042".
                    std::snprintf(doc, sizeof doc, "FY%d%02d%04d", year, m, docNo);
                    int lines = seq.Between(1, 3);
                    // Lines of one document share its number, date and employee, but each line
                    // draws its own item, currency and amount.
                    for (int l = 1; l <= lines; ++l) {
                        const TItem* it;
                        // Draws again until it hits a leaf, since group entries have no accounts
                        // or amounts; 16 of the 21 entries qualify.
                        do {
                            it = &Items[seq.Below(static_cast<int>(std::size(Items)))];
                        } while (!it->Parent[0]);
                        const TCurrency* cur = &Currencies[0];
                        // Below(100) < 8 makes about 8 in 100 lines foreign. Each foreign line
                        // then takes one of the four non-local currencies.
                        if (seq.Below(100) < 8) cur = &Currencies[1 + seq.Below(4)];
                        // The amount is 5 % to 44 % of the item's monthly figure, in cents. For
                        // 0101 (1800) a draw of 10 gives 1800 × 0.15 = 270.00.
                        double local = std::round((it->Monthly * (0.05 + 0.01 * seq.Below(40))) * 100.0) / 100.0;
                        // The foreign amount is rounded first and the local amount recomputed from
                        // it, so local is foreign times rate to the cent. 270.00 at USD 7.1 gives
                        // 38.03, and then 270.01.
                        double foreign = std::round(local / cur->Rate * 100.0) / 100.0;
                        local = std::round(foreign * cur->Rate * 100.0) / 100.0;
                        char date[32];
                        std::snprintf(date, sizeof date, "%d%02d%02d", year, m, d);
                        // Lines from month 7 onward belong to the adjusted plan, earlier ones to
                        // the approved plan.
                        std::string plan = m >= 7 ? "B2026A" : "B2026";
                        const char* account = sales ? it->SalesAccount : it->AdminAccount;
                        // The text choice is the last draw of each line, after the item, currency
                        // and amount draws.
                        w.Insert("OMSTA", {doc, Int(l), date, e.Dept, e.Code, account, it->Code, cur->Code,
                                           Rate(cur->Rate), Num(foreign), Num(local), plan, it->Texts[seq.Below(3)]});
                        // The same local amount goes into all three totals, which the budgets
                        // below divide by their expected rates.
                        spentByDept[{e.Dept, it->Code}] += local;
                        spentByEmp[{e.Code, it->Code}] += local;
                        spentByAccount[account] += local;
                    }
                }
            }
        }

        // Budgets of 2026, set the way a budget office would from what each bearer spends: the
        // year's spending divided by the rate it is expected to reach, spread over the months.
        // Rates differ by budget item (travel and entertainment run over budget, recruiting
        // stays far below) and a little by department, so the report shows rates from about 60 %
        // to 120 % with a few lines over budget. Its own sequence, so the budgets never move
        // the expenses above.
        TSequence budgetSeq(2026);
        // One twelfth of the yearly figure, varied by 0.90 to 1.10, rounded to tens and never
        // below 10. A yearly 12000 with a draw of 5 gives 1000 × 0.95 = 950.
        auto monthly = [&budgetSeq](double yearly) {
            return std::max(10.0, std::round(yearly / 12.0 * (0.9 + 0.01 * budgetSeq.Below(21)) / 10.0) * 10.0);
        };
        std::map<std::string, double> deptFactor;
        // One factor from 0.92 to 1.08 per department, drawn once before both plans so both plans
        // share it.
        for (const auto& d : Depts) deptFactor[d.Code] = 0.92 + 0.01 * budgetSeq.Below(17);
        // budgetSeq keeps running from the first plan into the second. So the adjusted plan's
        // amounts differ from the approved plan's in every month, not only through the raise.
        for (const char* plan : plans) {
            bool adjusted = std::string(plan) == "B2026A";
            for (const auto& d : Depts) {
                for (const auto& it : Items) {
                    // Every department gets a row for every leaf item and month, whether or not
                    // anyone spent on it: 14 × 16 × 12 = 2688 kind "1" rows per plan.
                    if (!it.Parent[0]) continue;
                    const double spent = spentByDept[{d.Code, it.Code}];
                    // A line nobody spent on still has a small allowance.
                    const double yearly = spent > 0 ? spent / (it.Rate * deptFactor[d.Code]) : it.Monthly * 0.5;
                    for (int m = 1; m <= 12; ++m) {
                        double amount = monthly(yearly);
                        // Sales departments are raised by 10 % from month 7 and rounded to tens
                        // again. 950 gives 1045, which rounds to 1050.
                        if (adjusted && d.Sales && m >= 7) amount = std::round(amount * 1.1 / 10.0) * 10.0;
                        // Kind "1" rows carry the department code as bearer; the period is the
                        // year followed by the two-digit month.
                        w.Insert("OMSMH", {plan, it.Code, "1", d.Code, std::to_string(year) + Two(m), Num(amount)});
                    }
                }
            }
            // The same plan by accounting item (no budget item).
            for (const auto& a : Accounts) {
                // Totals and accounts without spending get no rows. operator[] adds a zero entry
                // for a missing code, and that entry fails the test.
                if (a.Level == 1 || spentByAccount[a.Code] <= 0) continue;
                // The expected rate here is 0.70 to 1.10, drawn per account and per plan.
                const double yearly = spentByAccount[a.Code] / (0.70 + 0.01 * budgetSeq.Below(41));
                for (int m = 1; m <= 12; ++m) {
                    double amount = monthly(yearly);
                    // Unlike the department rows, every account is raised by 5 % from month 7.
                    if (adjusted && m >= 7) amount = std::round(amount * 1.05 / 10.0) * 10.0;
                    // Kind "3" rows have an empty budget item and the account code as bearer.
                    w.Insert("OMSMH", {plan, "", "3", a.Code, std::to_string(year) + Two(m), Num(amount)});
                }
            }
            // And by employee: each person's budget for the items he or she spends on.
            for (const auto& e : emps) {
                // One rate from 0.75 to 1.15 per employee, drawn again for each plan.
                const double rate = 0.75 + 0.01 * budgetSeq.Below(41);
                bool sales = false;
                for (const auto& dp : Depts)
                    if (e.Dept == dp.Code) sales = dp.Sales;
                for (const auto& it : Items) {
                    if (!it.Parent[0]) continue;
                    const double spent = spentByEmp[{e.Code, it.Code}];
                    // Only items the employee actually spent on get rows, so the count of kind "2"
                    // rows follows the expense draws.
                    if (spent <= 0) continue;
                    for (int m = 1; m <= 12; ++m) {
                        double amount = monthly(spent / rate);
                        if (adjusted && sales && m >= 7) amount = std::round(amount * 1.1 / 10.0) * 10.0;
                        w.Insert("OMSMH", {plan, it.Code, "2", e.Code, std::to_string(year) + Two(m), Num(amount)});
                    }
                }
            }
        }
        // If COMMIT itself fails, the catch below still closes the connection and removes the
        // file.
        w.Exec("COMMIT");
    } catch (...) {
        // Closing with the transaction still open discards it before the file is removed. ec
        // swallows a removal error, so the original exception is the one that propagates.
        sqlite3_close(db);
        std::filesystem::remove(fileName, ec);
        throw;
    }
    sqlite3_close(db);
}

}  // namespace host

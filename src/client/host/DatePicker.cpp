/*
 * Implements a modal month-calendar dialog that lets the user pick a day and returns it as
 * eight-digit year-month-day text. Start fixes the year style and the fallback day. SetDate8 or
 * SetDate then store fYear, fMonth and fDay and call Redraw, which rebuilds the caption, the
 * read-only date field and the six-row day grid from those three fields. The step buttons,
 * PageUp/PageDown and the today button all go back through SetDate, while picking a cell changes
 * only fDay and the field text. ShowDatePicker runs the whole cycle and gives the text back only
 * when the dialog ends with mrOk.
 */
#include "client/host/DatePicker.h"

#include "client/host/HostFormParts.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/SysUtils.h"

using namespace plat;

namespace host {

PLAT_REGISTER_CLASS(TfrmDatePicker, TForm) {}

namespace {

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysIn(int y, int m) {
    // Indexed by month - 1, so m must be 1..12; February's 28 becomes 29 in leap years.
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Leap(y) ? 29 : d[m - 1];
}
// Counts January and February as months of the previous year and adds a per-month offset; e.g.
// 2000-01-01 gives y = 1999 and (1999 + 499 - 19 + 4 + 0 + 1) % 7 = 6, a Saturday.
int WeekDay(int y, int m, int d) {  // 0 = Sunday
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}
bool Parse8(const std::string& s, int& y, int& m, int& d) {
    // Only exactly eight digits pass, so the stoi calls below cannot throw on bad text.
    if (s.size() != 8) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    y = std::stoi(s.substr(0, 4));
    m = std::stoi(s.substr(4, 2));
    d = std::stoi(s.substr(6, 2));
    // Year 0000 fails, four digits cap the year at 9999, and "20240230" fails because February
    // 2024 has 29 days.
    return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= DaysIn(y, m);
}
std::string Today8() {
    int y, m, d;
    // Today from the system clock, in the same format as Date8.
    DecodeDate(Date(), y, m, d);
    char b[16];
    std::snprintf(b, sizeof b, "%04d%02d%02d", y, m, d);
    return b;
}

}  // namespace

bool IsDate8(const std::string& text) {
    int y, m, d;
    return Parse8(text, y, m, d);
}

TfrmDatePicker::TfrmDatePicker(TComponent* owner) : TForm(owner, 0) {
    SetUpHostWindow(this, "frmDatePicker", bsDialog);
    SetCaption("日期快手");
    SetClientWidth(252);
    SetClientHeight(266);

    btnPrevYear = AddButton(this, "btnPrevYear", "<<", 8, 8, 30);
    btnPrevMonth = AddButton(this, "btnPrevMonth", "<", 40, 8, 26);
    lblMonth = CreateObject<TLabel>(this);
    lblMonth->SetName("lblMonth");
    lblMonth->SetParent(this);
    lblMonth->SetAutoSize(false);
    lblMonth->SetAlignment(taCenter);
    lblMonth->SetBounds(68, 12, 116, 16);
    btnNextMonth = AddButton(this, "btnNextMonth", ">", 186, 8, 26);
    btnNextYear = AddButton(this, "btnNextYear", ">>", 214, 8, 30);
    // All four step buttons share StepClick, which tells them apart by sender.
    for (TButton* b : {btnPrevYear, btnPrevMonth, btnNextMonth, btnNextYear})
        b->OnClick = TNotifyEvent::Of<&TfrmDatePicker::StepClick>(this);

    grdDays = CreateObject<TStringGrid>(this);
    grdDays->SetName("grdDays");
    grdDays->SetParent(this);
    grdDays->SetBounds(8, 38, 236, 150);
    grdDays->SetColCount(7);
    grdDays->SetRowCount(7);
    grdDays->SetFixedCols(0);
    // Row 0 is the fixed header with weekday names starting on Sunday, matching WeekDay's 0 =
    // Sunday column; rows 1..6 hold the days.
    grdDays->SetFixedRows(1);
    grdDays->SetDefaultColWidth(32);
    grdDays->SetDefaultRowHeight(20);
    grdDays->SetScrollBars(ssNone);
    grdDays->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine});
    const char* names[] = {"日", "一", "二", "三", "四", "五", "六"};
    for (int c = 0; c < 7; ++c) grdDays->SetCells(c, 0, names[c]);
    grdDays->OnSelectCell = TSelectCellEvent::Of<&TfrmDatePicker::grdDaysSelectCell>(this);
    grdDays->OnDblClick = TNotifyEvent::Of<&TfrmDatePicker::grdDaysDblClick>(this);
    grdDays->OnKeyDown = TKeyEvent::Of<&TfrmDatePicker::grdDaysKeyDown>(this);

    edDate = CreateObject<TEdit>(this);
    edDate->SetName("edDate");
    edDate->SetParent(this);
    edDate->SetBounds(8, 198, 120, 22);
    // Only Redraw and grdDaysSelectCell write this field.
    edDate->SetReadOnly(true);
    btnToday = AddButton(this, "btnToday", "今天", 136, 197, 60);
    btnToday->OnClick = TNotifyEvent::Of<&TfrmDatePicker::btnTodayClick>(this);

    AddOkCancel(this, btnOk, btnCancel);
    // The grid is first in the tab order, ahead of the buttons and the field.
    grdDays->SetTabOrder(0);
}

void TfrmDatePicker::Start(const std::string& date8, bool rocYears, const std::string& today8) {
    fRoc = rocYears;
    // fToday is fixed before the fallback, so an invalid date8 and the today button both use the
    // caller's today when it is valid.
    fToday = IsDate8(today8) ? today8 : Today8();
    if (!SetDate8(date8)) SetDate8(fToday);
}

bool TfrmDatePicker::SetDate8(const std::string& date8) {
    int y, m, d;
    // SetDate runs only when the text parsed.
    return Parse8(date8, y, m, d) && SetDate(y, m, d);
}

bool TfrmDatePicker::SetDate(int year, int month, int day) {
    // Repeats the range checks for callers passing numbers; on failure the fields and the display
    // stay as they were.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month)) return false;
    fYear = year;
    fMonth = month;
    fDay = day;
    Redraw();
    return true;
}

std::string TfrmDatePicker::Date8() const {
    char b[16];
    std::snprintf(b, sizeof b, "%04d%02d%02d", fYear, fMonth, fDay);
    return b;
}

void TfrmDatePicker::Redraw() {
    // While set, grdDaysSelectCell ignores selection events, so moving the grid cursor here cannot
    // overwrite fDay.
    fRedrawing = true;
    char b[64];
    // ROC years are fYear - 1911, e.g. 2024 shows as 113.
    if (fRoc) std::snprintf(b, sizeof b, "民国 %d 年 %d 月", fYear - 1911, fMonth);
    else std::snprintf(b, sizeof b, "%d 年 %d 月", fYear, fMonth);
    lblMonth->SetCaption(b);
    if (fRoc) std::snprintf(b, sizeof b, "%03d/%02d/%02d", fYear - 1911, fMonth, fDay);
    else std::snprintf(b, sizeof b, "%04d/%02d/%02d", fYear, fMonth, fDay);
    edDate->SetText(b);
    int first = WeekDay(fYear, fMonth, 1);
    int days = DaysIn(fYear, fMonth);
    for (int r = 1; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            // Maps a cell to a day number and leaves cells before day 1 or past the month's end
            // empty; with first = 6, day 1 sits at row 1, column 6 and day 2 at row 2, column 0.
            int day = (r - 1) * 7 + c - first + 1;
            grdDays->SetCells(c, r, day >= 1 && day <= days ? std::to_string(day) : std::string());
        }
    // Six rows hold any month: the last cell used is at most 6 + 31 - 1 = 36 of cells 0..41.
    int cell = first + fDay - 1;
    grdDays->SetCol(cell % 7);
    grdDays->SetRow(cell / 7 + 1);
    grdDays->SetLeftCol(0);  // the whole month always fits: never scrolled
    grdDays->SetTopRow(1);
    fRedrawing = false;
}

// Keeps the day where possible, clamped to the new month's length: from 31 March, one month back
// gives February with day min(31, 28 or 29).
void TfrmDatePicker::StepClick(TObject* sender) {
    int y = fYear, m = fMonth;
    if (sender == btnPrevYear) --y;
    else if (sender == btnNextYear) ++y;
    else if (sender == btnPrevMonth) --m;
    else if (sender == btnNextMonth) ++m;
    // Months wrap into the neighbouring year: one month back from January gives December of the
    // year before.
    if (m < 1) m = 12, --y;
    if (m > 12) m = 1, ++y;
    // A step outside years 1..9999 is ignored and nothing changes.
    if (y < 1 || y > 9999) return;
    SetDate(y, m, std::min(fDay, DaysIn(y, m)));
}

void TfrmDatePicker::btnTodayClick(TObject*) { SetDate8(fToday); }

// Empty cells (padding and header row 0) refuse selection; otherwise fDay comes from the cell text
// and only the date field is rewritten, since the month is unchanged.
void TfrmDatePicker::grdDaysSelectCell(TObject*, int col, int row, bool& canSelect) {
    if (fRedrawing) return;
    std::string text = row >= 1 ? grdDays->Cells(col, row) : std::string();
    if (text.empty()) {
        canSelect = false;
        return;
    }
    fDay = std::stoi(text);
    char b[32];
    if (fRoc) std::snprintf(b, sizeof b, "%03d/%02d/%02d", fYear - 1911, fMonth, fDay);
    else std::snprintf(b, sizeof b, "%04d/%02d/%02d", fYear, fMonth, fDay);
    edDate->SetText(b);
}

// A double-click accepts the current fDay.
void TfrmDatePicker::grdDaysDblClick(TObject*) { SetModalResult(mrOk); }

void TfrmDatePicker::grdDaysKeyDown(TObject*, uint16_t& key, TShiftState) {
    // PageUp/PageDown step a month like the buttons; setting key to 0 keeps the grid from handling
    // the key itself.
    if (key == VK_PRIOR || key == VK_NEXT) {
        StepClick(key == VK_PRIOR ? btnPrevMonth : btnNextMonth);
        key = 0;
    }
}

// The form has no owner; the first callback calls Start, the second reads Date8 only for mrOk, so
// a cancelled dialog yields "".
std::string ShowDatePicker(const std::string& date8, bool rocYears, const std::string& today8) {
    auto* form = CreateObject<TfrmDatePicker>(nullptr);
    std::string result;
    ShowModalAndFree(
        form, [&] { form->Start(date8, rocYears, today8); },
        [&](int answer) {
            if (answer == mrOk) result = form->Date8();
        });
    return result;
}

}  // namespace host

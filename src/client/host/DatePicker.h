#pragma once
// The date picker of ShowInputDay: a month calendar with year and month steps and "today".
// The picked day is answered as "YYYYMMDD"; the caption line and the date field show years of
// the Republic of China (year - 1911) when asked for (date kinds 4 and 5).
#include <string>

#include "platform/forms/Forms.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"

namespace host {

class TfrmDatePicker : public plat::TForm {
    PLAT_CLASS(TfrmDatePicker)
    explicit TfrmDatePicker(plat::TComponent* owner);

    // Shows the month of the date; a text that is no valid "YYYYMMDD" shows `today8`.
    void Start(const std::string& date8, bool rocYears, const std::string& today8);
    // Moves to a date; false (nothing changes) for an invalid one.
    bool SetDate(int year, int month, int day);
    bool SetDate8(const std::string& date8);
    std::string Date8() const;
    bool RocYears() const { return fRoc; }

    plat::TButton* btnPrevYear = nullptr;
    plat::TButton* btnPrevMonth = nullptr;
    plat::TLabel* lblMonth = nullptr;
    plat::TButton* btnNextMonth = nullptr;
    plat::TButton* btnNextYear = nullptr;
    plat::TStringGrid* grdDays = nullptr;
    plat::TEdit* edDate = nullptr;
    plat::TButton* btnToday = nullptr;
    plat::TButton* btnOk = nullptr;
    plat::TButton* btnCancel = nullptr;

protected:
    void StepClick(plat::TObject* sender);
    void btnTodayClick(plat::TObject* sender);
    void grdDaysSelectCell(plat::TObject* sender, int col, int row, bool& canSelect);
    void grdDaysDblClick(plat::TObject* sender);
    void grdDaysKeyDown(plat::TObject* sender, uint16_t& key, plat::TShiftState shift);

private:
    void Redraw();
    int fYear = 2000, fMonth = 1, fDay = 1;
    bool fRoc = false;
    bool fRedrawing = false;
    std::string fToday;
};

// Shows the picker modally; "YYYYMMDD", or "" when cancelled. `today8` defaults to the
// system date.
std::string ShowDatePicker(const std::string& date8, bool rocYears, const std::string& today8 = {});

// Valid "YYYYMMDD" text of a real day (years 1..9999).
bool IsDate8(const std::string& text);

}  // namespace host

#pragma once
// The base option form's routines that need no form: program codes from module names, help
// topics, date masks and date texts, message kinds, and the pieces of condition text. The form
// (BaseGene) calls them with its own state; tests call them directly.
#include <string>
#include <vector>

#include "controls/SelectPnl.h"
#include "platform/core/Variant.h"
#include "platform/widgets/Dialogs.h"

namespace qm {

// ---- Module and program ----
// A module file counts as a library when its extension is ".so" or ".dll" (any case).
bool IsLibraryModule(const std::string& path);
// The program code of a module file: the name without extension, one more character cut for a
// library (two otherwise), never fewer than 6 characters. "XQTR37C.so" gives "XQTR37".
std::string ProgramCodeFromModule(const std::string& path, bool isLibrary);
// The help topic of a program code ("" when it has none) and its prefix (first three characters).
// "XQTR37" gives "12370000" and "XQT".
std::string HelpTopic(const std::string& programID, std::string& prefix);
// Characters 7 and 8 of the fourth comma-separated item of rights text (a missing one counts "N").
void RightsFlags(const std::string& rightsText, bool& flag7, bool& flag8);

// ---- Messages ----
plat::TMsgDlgType MessageKind(const std::string& type);
// The buttons ShowMessageArgs uses by default for a message type.
plat::TMsgDlgButtons MessageArgsButtons(const std::string& type);
// The text formatted with the arguments (each "%s" takes the next one); raises EConvertError
// when the text needs more arguments than there are or has a directive that is no "%s".
std::string FormatMessage(const std::string& text, const std::vector<std::string>& args);
// Defaults of the system information keys "SYS007".."SYS010" for the interface code page.
std::string SysInfoDefault(const std::string& key, const std::string& uiCodePage);

// ---- Dates ----
std::string DateMaskFor(int kind, const std::string& sep);
std::string DateBlankFor(int kind, const std::string& sep);
// A displayed date as "YYYYMMDD" (see DisplayDateToDate8 of the form); `tomorrow` is what the
// default "-1" stands for.
std::string DisplayDate8(const std::string& text, int kind, const std::string& sep, bool fillEmpty,
                         const std::string& def, const std::string& tomorrow);
// The selection panel's date type for a date kind (1..5; others: dt_NoneCare).
TDateType PanelDateType(int kind);

// ---- Condition text ----
// Markers of the selection panel's values.
inline const std::string kFieldSep = std::string(1, '\x03');
inline const std::string kSubItemSep = std::string(1, '\x01');
inline const std::string kRowEnd = std::string(1, '\x04');
inline const std::string kRangeMarker = std::string(1, '\x04');
inline const std::string kListMarker = std::string(1, '\x05');
// An entry of a control list is valid when it has a "." with non-blank text on both sides.
bool SplitSchemeEntry(const std::string& entry, std::string& component, std::string& property);
// A panel's rows as condition text: caption, #1 + sub-item ..., #4 per row.
std::string EncodePanelRows(const std::vector<TPanelRow>& rows);
// The rows of condition text (empty pieces skipped).
std::vector<TPanelRow> DecodePanelRows(const std::string& text);
// True when a text cannot be stored in condition text (it holds CR, LF, #1, #3 or #4).
bool HasSchemeSeparator(const std::string& text);
// A name occurs in a comma-separated list when it is a substring of the list text.
bool OccursInList(const std::string& name, const std::string& list);

}  // namespace qm

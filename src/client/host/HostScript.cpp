/*
 * Parses and runs test scripts that drive the module's forms. ParseScript checks every line's verb
 * and arguments before anything runs, and TScriptRunner executes the resulting lines against the
 * form in play. NAME.PROP paths are resolved through owned components, unnamed panel parts and
 * class-typed published properties, then read or written through the runtime type information.
 * Lines with answer, pick, date and tree do not act at once: they stock per-kind queues that
 * AnswerHostWindow consumes when a message box, lookup, date picker or code tree appears. Run-time
 * failures go to the transcript and the run continues, while parse errors throw EScriptError with
 * the line number.
 */
#include "client/host/HostScript.h"

#include <cctype>
#include <map>
#include <memory>
#include <sstream>

#include "client/host/CodeTree.h"
#include "client/host/DatePicker.h"
#include "client/host/LookupWindow.h"
#include "client/host/Transcript.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/core/VariantJson.h"
#include "platform/widgets/Dialogs.h"
#include "platform/classes/TypInfo.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StringList.h"

using namespace plat;

namespace host {

namespace {

// Queue recognises a line as a queued answer only by membership in this list; every other verb is
// executed.
const char* const QueueVerbs[] = {"answer", "pick", "date", "tree"};
// ParseScript rejects any first word missing from this list, so the queue verbs are listed here as
// well.
const char* const Verbs[] = {"set",    "type",   "focus",        "key",            "click",  "menu",
                             "close",  "call",   "expect",       "expect-focus",   "expect-message",
                             "render", "wait-form", "answer",    "pick",           "date",   "tree"};
// Button names are matched without case. Queue stores the spelling from this table, and
// AnswerHostWindow looks the button up by that name on the message form.
const char* const DialogButtons[] = {"OK", "Cancel", "Yes", "No", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll"};

// Splits on runs of whitespace, so doubled spaces never produce empty words.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// "NAME rest": the first word and the trimmed rest.
std::pair<std::string, std::string> FirstWord(const std::string& text) {
    // For example, "  set edA.Text  x y " gives {"set", "edA.Text  x y"}: inner spacing of the
    // rest is kept and only its ends are trimmed.
    std::string t = Trim(text);
    size_t sp = t.find_first_of(" \t");
    if (sp == std::string::npos) return {t, std::string()};
    return {t.substr(0, sp), Trim(t.substr(sp + 1))};
}

bool IsDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Failure texts show values as JSON where possible and fall back to the plain string form when the
// conversion throws.
std::string Describe(const Variant& v) {
    try {
        return VariantToJson(v);
    } catch (const std::exception&) {
        return VarToStr(v);
    }
}

bool Matches(const Variant& actual, const Variant& expected) {
    try {
        // A text expectation is compared with the string form of a scalar, so an expected "\"12\""
        // matches an integer 12. Arrays, objects and null use ==, and a comparison that throws
        // counts as a mismatch.
        if (expected.IsText() && !actual.IsArray() && !actual.IsObject() && !actual.IsNull())
            return VarToStr(actual) == expected.AsString();
        return actual == expected;
    } catch (const std::exception&) {
        return false;
    }
}

std::string DialogText(TCustomForm& form) {
    // The dialog's text is the caption of its component named Message, or empty when there is no
    // such control.
    if (auto* msg = dynamic_cast<TControl*>(form.FindComponent("Message"))) return msg->Caption();
    return {};
}

}  // namespace

// ---- Parsing ---------------------------------------------------------------------------------

Variant ParseScriptValue(const std::string& text) {
    std::string t = Trim(text);
    // Blank text gives the empty string, not null, so "expect X.Text" with no value expects empty
    // text.
    if (t.empty()) return Variant(std::string());
    char c = t[0];
    // Only text that starts the way JSON can start is tried as JSON. "abc", or "12ab" whose parse
    // fails, is kept as the trimmed bare text.
    if (c == '"' || c == '[' || c == '{' || c == '-' || std::isdigit(static_cast<unsigned char>(c)) || t == "true" ||
        t == "false" || t == "null") {
        try {
            return VariantFromJson(t);
        } catch (const std::exception&) {
            // not JSON: the bare text
        }
    }
    return Variant(t);
}

// For example, "Ctrl+Shift+F5" strips Ctrl and Shift from the front, and F5 then gives VK_F1 + 4.
void ParseKey(const std::string& text, uint16_t& key, TShiftState& shift) {
    static const std::map<std::string, uint16_t> names = {
        {"ENTER", VK_RETURN}, {"RETURN", VK_RETURN}, {"TAB", VK_TAB},     {"ESC", VK_ESCAPE},   {"ESCAPE", VK_ESCAPE},
        {"UP", VK_UP},        {"DOWN", VK_DOWN},     {"LEFT", VK_LEFT},   {"RIGHT", VK_RIGHT},  {"DELETE", VK_DELETE},
        {"DEL", VK_DELETE},   {"BACKSPACE", VK_BACK}, {"HOME", VK_HOME},  {"END", VK_END},      {"PAGEUP", VK_PRIOR},
        {"PAGEDOWN", VK_NEXT}, {"SPACE", VK_SPACE},  {"INSERT", VK_INSERT}};
    // The shift state is reset so modifiers from the caller's earlier value never leak into this
    // key.
    shift = {};
    std::string rest = Trim(text);
    while (true) {
        size_t plus = rest.find('+');
        // The loop stops at a leading or trailing '+'. "+" or "Ctrl+" is therefore left whole as
        // the key name and rejected below.
        if (plus == std::string::npos || plus == 0 || plus + 1 >= rest.size()) break;
        std::string mod = UpperCase(rest.substr(0, plus));
        if (mod == "CTRL" || mod == "CONTROL") shift.Include(ssCtrl);
        else if (mod == "ALT") shift.Include(ssAlt);
        else if (mod == "SHIFT") shift.Include(ssShift);
        else throw EScriptError("unknown modifier \"" + rest.substr(0, plus) + "\" (Ctrl, Alt, Shift)");
        rest = rest.substr(plus + 1);
    }
    std::string up = UpperCase(rest);
    if (auto it = names.find(up); it != names.end()) {
        key = it->second;
        return;
    }
    // Only F1 to F12 are accepted. "F0" or "F13" fall through to the checks below and end in the
    // unknown-key error.
    if (up.size() >= 2 && up[0] == 'F' && IsDigits(up.substr(1))) {
        int n = std::stoi(up.substr(1));
        if (n >= 1 && n <= 12) {
            key = static_cast<uint16_t>(VK_F1 + n - 1);
            return;
        }
    }
    // A single letter or digit is sent as its uppercase character code, so "a" and "A" press the
    // same key.
    if (up.size() == 1 && std::isalnum(static_cast<unsigned char>(up[0]))) {
        key = static_cast<uint16_t>(up[0]);
        return;
    }
    throw EScriptError("unknown key \"" + text + "\" (Enter, Tab, Esc, F1-F12, arrows, Delete, a letter or digit, "
                       "with Ctrl+, Alt+, Shift+)");
}

// Every line is validated up front, so a bad line stops the script before any step runs instead of
// midway.
std::vector<TScriptLine> ParseScript(const std::string& text) {
    std::vector<TScriptLine> lines;
    std::istringstream in(text);
    std::string raw;
    // The count includes blank and comment lines, so error messages point at the line in the file.
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // Strips the carriage return of CRLF files so verbs and values do not end in '\r'.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string t = Trim(raw);
        if (t.empty() || t[0] == '#') continue;
        auto [verb, rest] = FirstWord(t);
        verb = LowerCase(verb);
        auto fail = [&](const std::string& why) { throw EScriptError("line " + std::to_string(number) + ": " + why); };
        if (std::find(std::begin(Verbs), std::end(Verbs), verb) == std::end(Verbs))
            fail("unknown command \"" + verb + "\" (see erp-host --help)");
        auto words = Words(rest);
        // set needs NAME.PROP and a value. expect needs NAME.PROP or the bare ResultCode or
        // ResultValue, and its value may be left out, which then expects empty text.
        if (verb == "set" || verb == "expect") {
            std::string name = FirstWord(rest).first;
            bool field = verb == "expect" && (name == "ResultCode" || name == "ResultValue");
            if (words.empty() || (name.find('.') == std::string::npos && !field)) fail(verb + " takes NAME.PROP VALUE");
            if (words.size() < 2 && verb == "set") fail("set takes NAME.PROP VALUE");
        } else if (verb == "type") {
            if (words.empty()) fail("type takes NAME TEXT");
        } else if (verb == "focus" || verb == "click" || verb == "menu" || verb == "wait-form" || verb == "expect-focus") {
            if (words.size() != 1) fail(verb + " takes one NAME");
        } else if (verb == "key") {
            if (words.size() != 1) fail("key takes one KEY");
            uint16_t k;
            TShiftState s;
            try {
                // The key is parsed here only to report a bad key early; Execute parses it again
                // when the line runs.
                ParseKey(words[0], k, s);
            } catch (const EScriptError& e) {
                fail(e.what());
            }
        } else if (verb == "close") {
            if (!words.empty()) fail("close takes nothing");
        } else if (verb == "call") {
            if (words.empty()) fail("call takes OPERATION [JSON]");
        } else if (verb == "expect-message") {
            if (words.size() != 1 || words[0].find(';') == std::string::npos) fail("expect-message takes a CODE like E;000037");
        } else if (verb == "render") {
            if (words.empty() || words.size() > 2) fail("render takes FILE.png [LAYOUT.json]");
        } else if (verb == "answer") {
            if (words.size() != 1 ||
                std::none_of(std::begin(DialogButtons), std::end(DialogButtons), [&](const char* b) { return SameText(b, words[0]); }))
                fail("answer takes one button: OK, Cancel, Yes, No, Abort, Retry, Ignore");
        } else if (verb == "pick") {
            if (words.empty()) fail("pick takes JSON keys, #N positions or none");
            // A rest starting with '[' or '"' must be valid JSON keys. Words starting with '#'
            // must all be positions. Any other words are taken as plain keys.
            if (rest[0] == '[' || rest[0] == '"') {
                try {
                    VariantFromJson(rest);
                } catch (const std::exception& e) {
                    fail(std::string("pick: ") + e.what());
                }
            } else if (words[0][0] == '#') {
                // "#0", "#", "#x" and a '#' word mixed with plain words all fail here, because
                // positions count rows from 1.
                for (auto& w : words)
                    if (w.size() < 2 || w[0] != '#' || !IsDigits(w.substr(1)) || std::stoi(w.substr(1)) < 1)
                        fail("pick #N counts rows from 1: \"" + w + "\"");
            }
        } else if (verb == "date") {
            if (words.size() != 1 || (words[0] != "none" && !IsDate8(words[0])))
                fail("date takes YYYYMMDD (a real day) or none");
        } else if (verb == "tree") {
            if (words.size() != 1) fail("tree takes CODE or none");
        }
        // Rest keeps the arguments as written after the verb; each verb re-splits it as it needs.
        lines.push_back({number, verb, rest});
    }
    return lines;
}

// ---- Paths -------------------------------------------------------------------------------------

namespace {

// Parts that some controls own without names (so language packages never mistake them for the
// form's components): a selection panel's two edits and its list, found by class in creation
// order, under the names the module's code and condition texts give them.
TComponent* UnnamedPart(TComponent* owner, const std::string& name) {
    // Only selection panels have unnamed parts; for any other owner the name lookup fails here.
    if (!owner->InheritsFrom("TSelectPanel")) return nullptr;
    const char* cls = nullptr;
    int nth = 0;
    // edBegin is the first owned TKivMaskEdit and edFinal the second, since nth = 1 skips one
    // match. ListBox is the first TKivListView.
    if (SameText(name, "edBegin")) cls = "TKivMaskEdit";
    else if (SameText(name, "edFinal")) cls = "TKivMaskEdit", nth = 1;
    else if (SameText(name, "ListBox")) cls = "TKivListView";
    if (!cls) return nullptr;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* c = owner->Components(i);
        if (c->InheritsFrom(cls) && nth-- == 0) return c;
    }
    return nullptr;
}

}  // namespace

// Each dot-separated part is tried as an owned component, then as an unnamed panel part, then as a
// class-typed property. For example, "frmMain.pnl.edA.Font" skips frmMain when it names the root,
// then reaches pnl, edA and edA's Font object.
TObject* ResolveObjectPath(TObject* root, const std::string& path) {
    TObject* cur = root;
    std::string walked;
    size_t start = 0;
    bool first = true;
    // After the last part, start is set past the end to stop the loop. An empty path, "a..b" or a
    // trailing dot yields an empty part and throws.
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        std::string seg = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        start = dot == std::string::npos ? path.size() + 1 : dot + 1;
        if (seg.empty()) throw Exception("the path \"" + path + "\" has an empty part");
        auto* comp = dynamic_cast<TComponent*>(cur);
        // The root's own name is accepted only as the first part, so "edA" and "frmMain.edA" reach
        // the same control.
        if (first && comp && SameText(comp->Name(), seg)) {
            first = false;
            walked = seg;
            continue;
        }
        first = false;
        TObject* next = nullptr;
        if (comp) next = comp->FindComponent(seg);
        if (!next && comp) next = UnnamedPart(comp, seg);
        if (!next) {
            const TPropInfo* p = GetPropInfo(cur, seg);
            if (p && p->PropType && p->PropType->Kind == tkClass) {
                next = GetObjectProp(cur, p);
                // A class-typed property that is unset raises "holds nothing", which is distinct
                // from the "there is no" error for a missing name.
                if (!next) throw Exception((walked.empty() ? seg : walked + "." + seg) + " holds nothing");
            }
        }
        if (!next)
            throw Exception("there is no \"" + seg + "\" in " + (walked.empty() ? std::string("the form") : walked) +
                            (comp ? " (" + comp->ClassName() + ")" : std::string()));
        cur = next;
        walked = walked.empty() ? seg : walked + "." + seg;
    }
    return cur;
}

namespace {

std::pair<TObject*, std::string> SplitTarget(TCustomForm& form, const std::string& path) {
    // The split is at the last dot: "pnl.edA.Text" resolves "pnl.edA" as the object and reads or
    // writes its Text property.
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) throw Exception("\"" + path + "\" names no property (NAME.PROP)");
    return {ResolveObjectPath(&form, path.substr(0, dot)), path.substr(dot + 1)};
}

}  // namespace

Variant ReadPath(TCustomForm& form, const std::string& path) {
    auto [obj, prop] = SplitTarget(form, path);
    const TPropInfo* p = GetPropInfo(obj, prop);
    if (!p) {
        if (auto* comp = dynamic_cast<TComponent*>(obj))
            if (TComponent* owned = comp->FindComponent(prop)) return Variant(owned->Name());
        throw Exception(path + ": " + obj->ClassName() + " has no property \"" + prop + "\"");
    }
    // Class-typed values come back as text or arrays: a string list gives its lines, a component
    // gives its name, any other object gives its class name, and an unset property gives empty
    // text.
    if (p->PropType && p->PropType->Kind == tkClass) {
        TObject* held = GetObjectProp(obj, p);
        if (!held) return Variant(std::string());
        if (auto* list = dynamic_cast<TStrings*>(held)) {
            std::vector<Variant> lines;
            for (int i = 0; i < list->Count(); ++i) lines.emplace_back(list->Strings(i));
            return VarArrayOf(lines);
        }
        if (auto* comp = dynamic_cast<TComponent*>(held)) return Variant(comp->Name());
        return Variant(held->ClassName());
    }
    return GetPropValue(obj, p);
}

void WritePath(TCustomForm& form, const std::string& path, const Variant& value) {
    auto [obj, prop] = SplitTarget(form, path);
    const TPropInfo* p = GetPropInfo(obj, prop);
    if (!p) throw Exception(path + ": " + obj->ClassName() + " has no property \"" + prop + "\"");
    if (p->PropType && p->PropType->Kind == tkClass) {
        TObject* held = GetObjectProp(obj, p);
        // A string list is cleared and refilled: an array adds one line per element, and any other
        // value is passed to SetText as its string form.
        if (auto* list = dynamic_cast<TStrings*>(held)) {
            list->Clear();
            if (value.IsArray())
                for (int i = value.LowBound(); i <= value.HighBound(); ++i) list->Add(VarToStr(value[i]));
            else
                list->SetText(VarToStr(value));
            return;
        }
        // Any other class-typed property takes a path resolved from the form. Empty text sets it
        // to null.
        std::string name = VarToStr(value);
        SetObjectProp(obj, prop, name.empty() ? nullptr : ResolveObjectPath(&form, name));
        return;
    }
    SetPropValue(obj, p, value);
}

// ---- Running -----------------------------------------------------------------------------------

TScriptRunner::TScriptRunner(std::vector<TScriptLine> lines, TTranscript& transcript, TScriptHost host)
    : fLines(std::move(lines)), fTranscript(transcript), fHost(std::move(host)) {}

bool TScriptRunner::Queue(const TScriptLine& line) {
    // Returns false for verbs that must be executed. ParseScript has already checked the words, so
    // words[0] exists here.
    if (std::find(std::begin(QueueVerbs), std::end(QueueVerbs), line.Verb) == std::end(QueueVerbs)) return false;
    auto words = Words(line.Rest);
    if (line.Verb == "answer") {
        for (const char* b : DialogButtons)
            if (SameText(b, words[0])) fAnswers.emplace_back(b);
    } else if (line.Verb == "date") {
        // "none" becomes the empty string, which AnswerHostWindow answers with Cancel.
        fDates.push_back(words[0] == "none" ? std::string() : words[0]);
    } else if (line.Verb == "tree") {
        fTrees.push_back(words[0] == "none" ? std::nullopt : std::optional<std::string>(words[0]));
    } else {
        TPick pick;
        // "none" alone cancels the lookup. JSON gives keys, "#N" gives zero-based positions ("#1"
        // → 0), and bare words are used as keys.
        if (words.size() == 1 && words[0] == "none") {
            pick.None = true;
        } else if (line.Rest[0] == '[' || line.Rest[0] == '"') {
            Variant v = VariantFromJson(line.Rest);
            if (v.IsArray())
                for (int i = v.LowBound(); i <= v.HighBound(); ++i) pick.Keys.push_back(VarToStr(v[i]));
            else
                pick.Keys.push_back(VarToStr(v));
        } else if (words[0][0] == '#') {
            for (auto& w : words) pick.Positions.push_back(std::stoi(w.substr(1)) - 1);
        } else {
            pick.Keys = words;
        }
        fPicks.push_back(std::move(pick));
    }
    return true;
}

void TScriptRunner::QueueLeading() {
    while (fNext < fLines.size() && Queue(fLines[fNext])) ++fNext;
}

// Returns false for any form that is not one of the four host window kinds, and the caller then
// drives it with script lines. An empty queue answers a lookup, date picker or code tree with
// Cancel and records it as unanswered.
bool TScriptRunner::AnswerHostWindow(TCustomForm& form) {
    auto unanswered = [&](const std::string& what, const std::vector<std::string>& buttons, const std::string& answer) {
        fTranscript.Dialog(form.Caption(), what, buttons, answer, true);
    };
    if (auto* dlg = dynamic_cast<TMessageForm*>(&form)) {
        std::vector<std::string> buttons;
        // The fallback answer is the first button marked Default, or else the first button in
        // component order.
        TButton* deflt = nullptr;
        for (int i = 0; i < dlg->ComponentCount(); ++i)
            if (auto* b = dynamic_cast<TButton*>(dlg->Components(i))) {
                buttons.push_back(b->Name());
                if (b->Default() && !deflt) deflt = b;
            }
        if (!deflt)
            for (int i = 0; i < dlg->ComponentCount() && !deflt; ++i) deflt = dynamic_cast<TButton*>(dlg->Components(i));
        TButton* chosen = nullptr;
        // The dialog is recorded as unexpected unless a queued answer names one of its buttons. An
        // unqueued dialog, or a wrong button name, is answered with the fallback button.
        bool unexpected = true;
        if (!fAnswers.empty()) {
            std::string wanted = fAnswers.front();
            fAnswers.pop_front();
            chosen = dynamic_cast<TButton*>(dlg->FindComponent(wanted));
            if (chosen) unexpected = false;
            else fTranscript.Failure("the dialog \"" + DialogText(form) + "\" has no button " + wanted);
        }
        if (!chosen) chosen = deflt;
        fTranscript.Dialog(form.Caption(), DialogText(form), buttons, chosen ? chosen->Name() : std::string(), unexpected);
        form.SetModalResult(chosen ? chosen->ModalResult() : mrCancel);
        // A dialog with no buttons, or a button whose modal result is none, is closed as Cancel so
        // the modal loop always ends.
        if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
        return true;
    }
    if (auto* lookup = dynamic_cast<TfrmLookup*>(&form)) {
        if (fPicks.empty()) {
            unanswered("lookup window with " + std::to_string(lookup->RowCount()) + " rows", {"btnOk", "btnCancel"}, "btnCancel");
            form.SetModalResult(mrCancel);
            return true;
        }
        TPick pick = fPicks.front();
        fPicks.pop_front();
        if (pick.None) {
            form.SetModalResult(mrCancel);
            return true;
        }
        try {
            // Keys take precedence over positions. A chooser that throws is reported, and the
            // lookup is cancelled rather than confirmed.
            if (!pick.Keys.empty()) lookup->ChooseKeys(pick.Keys);
            else lookup->ChoosePositions(pick.Positions);
            form.SetModalResult(mrOk);
        } catch (const std::exception& e) {
            fTranscript.Failure(std::string("pick: ") + e.what());
            form.SetModalResult(mrCancel);
        }
        return true;
    }
    if (auto* picker = dynamic_cast<TfrmDatePicker*>(&form)) {
        if (fDates.empty()) {
            unanswered("date picker at " + picker->Date8(), {"btnOk", "btnCancel"}, "btnCancel");
            form.SetModalResult(mrCancel);
            return true;
        }
        std::string date = fDates.front();
        fDates.pop_front();
        // An unreadable date from SetDate8 cancels the picker in the same way as "none".
        if (date.empty() || !picker->SetDate8(date)) form.SetModalResult(mrCancel);
        else form.SetModalResult(mrOk);
        return true;
    }
    if (auto* tree = dynamic_cast<TfrmCodeTree*>(&form)) {
        if (fTrees.empty()) {
            unanswered("code tree", {"btnOk", "btnCancel"}, "btnCancel");
            form.SetModalResult(mrCancel);
            return true;
        }
        auto code = fTrees.front();
        fTrees.pop_front();
        if (!code) {
            form.SetModalResult(mrCancel);
            return true;
        }
        try {
            tree->ChooseCode(*code);
            form.SetModalResult(mrOk);
        } catch (const std::exception& e) {
            fTranscript.Failure(std::string("tree: ") + e.what());
            form.SetModalResult(mrCancel);
        }
        return true;
    }
    return false;
}

// Host windows are answered at once. Any other form consumes script lines inside this loop until
// it is freed, gets a modal result, is hidden, or the script runs out.
void TScriptRunner::DriveForm(TCustomForm& form) {
    std::string name = form.Name().empty() ? form.ClassName() : form.Name();
    fTranscript.Form(name, "shown");
    if (AnswerHostWindow(form)) {
        fTranscript.Form(name, "closed");
        return;
    }
    // The override is cleared while this form is driven and restored afterwards, so a wait-form
    // target chosen for an outer form survives a nested modal form.
    TCustomForm* savedOverride = fOverride;
    fOverride = nullptr;
    TComponentWatch watch(&form);
    while (true) {
        // Pending messages are handled before each check, so the form has reacted to the previous
        // line before it is tested and fed the next one.
        Application->ProcessMessages();
        if (!watch.Target || form.ModalResult() != mrNone || !form.Visible()) break;
        // When the script ends the loop stops, but the form itself is left open.
        if (fNext >= fLines.size()) break;  // the script ended: the form is left to close as cancelled
        const TScriptLine& line = fLines[fNext++];
        if (Queue(line)) continue;
        ExecuteGuarded(line, &form);
    }
    fOverride = savedOverride;
    fTranscript.Form(name, "closed");
}

void TScriptRunner::RunRest() {
    while (fNext < fLines.size()) {
        const TScriptLine& line = fLines[fNext++];
        if (Queue(line)) continue;
        Application->ProcessMessages();
        // With no driven form, Target picks the override form or the module's form.
        ExecuteGuarded(line, nullptr);
    }
}

// Each call does at most one thing: answers a host window, cancels at the end of the script, or
// runs one script line. It returns false only when fTopLevel is set.
bool TScriptRunner::PumpStep() {
    if (fTopLevel) return false;
    // Forget forms that closed (innermost first), note the modal forms that appeared.
    while (!fShown.empty()) {
        auto* f = static_cast<TCustomForm*>(fShown.back()->Target);
        if (f && f->Visible() && f->Modal()) break;
        fTranscript.Form(fShownNames.back().second, "closed");
        // Dropping the form from fAnswered lets a new window at the same address be answered
        // again.
        std::erase(fAnswered, fShownNames.back().first);
        fShown.pop_back();
        fShownNames.pop_back();
    }
    // Screen's forms are scanned from last to first, and each visible modal form not yet watched
    // is recorded as shown.
    for (int i = Screen->FormCount() - 1; i >= 0; --i) {
        TCustomForm* f = Screen->Forms(i);
        if (!f->Visible() || !f->Modal()) continue;
        bool known = std::any_of(fShown.begin(), fShown.end(), [&](auto& w) { return w->Target == f; });
        if (known) continue;
        fShown.push_back(std::make_unique<TComponentWatch>(f));
        std::string name = f->Name().empty() ? f->ClassName() : f->Name();
        fShownNames.emplace_back(f, name);
        fTranscript.Form(name, "shown");
    }
    if (fShown.empty()) return true;  // nothing modal yet: wait
    auto* form = static_cast<TCustomForm*>(fShown.back()->Target);
    if (form->ModalResult() != mrNone) return true;  // closing
    // A host window is answered only once. fAnswered keeps the answer from repeating while the
    // window closes over later steps.
    if (std::find(fAnswered.begin(), fAnswered.end(), form) == fAnswered.end() &&
        (dynamic_cast<TMessageForm*>(form) || dynamic_cast<TfrmLookup*>(form) || dynamic_cast<TfrmDatePicker*>(form) ||
         dynamic_cast<TfrmCodeTree*>(form))) {
        fAnswered.push_back(form);
        AnswerHostWindow(*form);
        return true;
    }
    if (fNext >= fLines.size()) {
        form->SetModalResult(mrCancel);  // the script ended: forms still open close as cancelled
        return true;
    }
    const TScriptLine& line = fLines[fNext++];
    if (!Queue(line)) ExecuteGuarded(line, form);
    return true;
}

TCustomForm* TScriptRunner::Target(TCustomForm* form) {
    // An override is used only while it is still among Screen's forms; otherwise it is cleared and
    // the driven form, then the module's form, is used. The result may be null.
    if (fOverride) {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i) == fOverride) return fOverride;
        fOverride = nullptr;
    }
    if (form) return form;
    return fHost.ModuleForm ? fHost.ModuleForm() : nullptr;
}

void TScriptRunner::ExecuteGuarded(const TScriptLine& line, TCustomForm* form) {
    try {
        Execute(line, form);
    } catch (const std::exception& e) {
        fTranscript.Failure("line " + std::to_string(line.Line) + ": " + line.Verb + " " + line.Rest + ": " + e.what());
    }
}

void TScriptRunner::Execute(const TScriptLine& line, TCustomForm* driven) {
    const std::string& verb = line.Verb;
    auto fail = [&](const std::string& why) {
        fTranscript.Failure("line " + std::to_string(line.Line) + ": " + verb + " " + line.Rest + ": " + why);
    };
    // call, expect-message and expect on ResultCode or ResultValue need no form; every other verb
    // resolves its target form first.
    if (verb == "call") {
        auto [op, json] = FirstWord(line.Rest);
        // A call with no JSON passes an empty Variant, and the call's output is discarded.
        Variant args = json.empty() ? Variant() : ParseScriptValue(json);
        Variant out;
        fHost.Call(op, args, out);
        return;
    }
    if (verb == "expect-message") {
        std::string code = Trim(line.Rest);
        const auto& asked = fTranscript.Messages();
        // Only messages after fMessageMark count, and a match moves the mark past it. With
        // messages [A, B, A], "expect-message A" matches index 0; a second "expect-message A"
        // matches index 2, and B can no longer be matched.
        for (size_t i = fMessageMark; i < asked.size(); ++i)
            if (SameText(asked[i], code)) {
                fMessageMark = i + 1;
                return;
            }
        std::string seen;
        for (size_t i = fMessageMark; i < asked.size(); ++i) seen += (seen.empty() ? "" : ", ") + asked[i];
        fail("the module raised no message " + code + (seen.empty() ? " (none since the last check)" : " (it raised " + seen + ")"));
        return;
    }
    if (verb == "expect") {
        auto [name, expected] = FirstWord(line.Rest);
        Variant want = ParseScriptValue(expected);
        Variant have;
        if (name == "ResultCode" || name == "ResultValue") {
            have = fHost.Result(name);
        } else {
            TCustomForm* form = Target(driven);
            if (!form) return fail("no form is open");
            have = ReadPath(*form, name);
        }
        if (!Matches(have, want)) fail("expected " + Describe(want) + ", found " + Describe(have));
        return;
    }
    TCustomForm* form = Target(driven);
    if (verb == "wait-form") {
        std::string name = Trim(line.Rest);
        Application->ProcessMessages();
        // Naming the driven form clears the override. Otherwise the first visible form with that
        // name becomes the target of the lines that follow.
        if (driven && SameText(driven->Name(), name)) {
            fOverride = nullptr;
            return;
        }
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TCustomForm* f = Screen->Forms(i);
            if (SameText(f->Name(), name) && f->Visible()) {
                fOverride = f;
                return;
            }
        }
        return fail("no form " + name + " is shown");
    }
    if (!form) return fail("no form is open");
    if (verb == "set") {
        auto [name, value] = FirstWord(line.Rest);
        WritePath(*form, name, ParseScriptValue(value));
    } else if (verb == "focus" || verb == "type") {
        auto [name, text] = FirstWord(line.Rest);
        auto* control = dynamic_cast<TWinControl*>(ResolveObjectPath(form, name));
        if (!control) return fail(name + " is not a control that takes the focus");
        if (!control->CanFocus()) return fail(name + " cannot take the focus (hidden or disabled)");
        control->SetFocus();
        if (verb == "type") {
            Variant v = ParseScriptValue(text);
            // A JSON string is typed without its quotes. Anything else is typed as written: `type
            // edA 12` types "12".
            TypeText(v.IsText() ? v.AsString() : text);
        }
    } else if (verb == "key") {
        uint16_t key;
        TShiftState shift;
        ParseKey(line.Rest, key, shift);
        if (!PressKey(key, shift)) fail("no control has the focus");
    } else if (verb == "click") {
        std::string name = Trim(line.Rest);
        TObject* obj = ResolveObjectPath(form, name);
        // A menu item reached by path is clicked directly. Controls must be visible and enabled
        // and are clicked at their centre, at least one pixel in from each edge.
        if (auto* item = dynamic_cast<TMenuItem*>(obj)) return item->Click();
        auto* control = dynamic_cast<TControl*>(obj);
        if (!control) return fail(name + " is not a control");
        if (!control->Visible() || !control->Enabled()) return fail(name + " is hidden or disabled");
        ClickAt(control, std::max(1, control->Width() / 2), std::max(1, control->Height() / 2));
    } else if (verb == "menu") {
        std::string name = Trim(line.Rest);
        // menu looks only among the components the form owns directly, while click walks a whole
        // path.
        auto* item = dynamic_cast<TMenuItem*>(form->FindComponent(name));
        if (!item) return fail("the form has no menu item " + name);
        if (!item->Enabled()) return fail("the menu item " + name + " is disabled");
        item->Click();
    } else if (verb == "close") {
        form->Close();
    } else if (verb == "expect-focus") {
        std::string name = Trim(line.Rest);
        TObject* want = ResolveObjectPath(form, name);
        TWinControl* have = form->ActiveControl();
        if (have != want) fail("the focus is on " + (have ? have->Name() : std::string("nothing")));
    } else if (verb == "render") {
        auto words = Words(line.Rest);
        // The layout file is optional; an empty name is passed when the line gives only the
        // picture.
        fHost.Render(*form, words[0], words.size() > 1 ? words[1] : std::string());
    }
}

}  // namespace host

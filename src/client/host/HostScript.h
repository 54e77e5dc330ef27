#pragma once
// Scripted runs: one command a line, "#" starts a comment. Commands act on the active form (the
// innermost modal form the script drives, else the module's form) by component name; a dotted
// path reaches owned parts by name or through the published property that holds them. Answers
// for what the next host window asks are queued: message dialogs (answer), lookup windows (pick),
// date pickers (date) and code trees (tree). docs/erp-host.md describes every command.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/forms/Forms.h"

namespace host {

class TTranscript;

struct TScriptLine {
    int Line = 0;
    std::string Verb;
    std::string Rest;
};

// A script that cannot run as written (unknown command, bad argument): a usage error.
class EScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a script; raises EScriptError ("line N: ...") before anything runs.
std::vector<TScriptLine> ParseScript(const std::string& text);

// A value as the script writes it: canonical Variant JSON, else the bare text.
plat::Variant ParseScriptValue(const std::string& text);
// A key as the script writes it ("Ctrl+Shift+F2", "Enter", "a"); raises EScriptError.
void ParseKey(const std::string& text, uint16_t& key, plat::TShiftState& shift);

// What the runner needs of the run around it.
struct TScriptHost {
    // The module's form while it exists (top-level commands act on it).
    std::function<plat::TCustomForm*()> ModuleForm;
    // A controller operation for "call": answers the result (and fills `out` for GetResults).
    std::function<plat::Variant(const std::string& operation, const plat::Variant& args, plat::Variant& out)> Call;
    // The controller's results, for "expect ResultCode ..." and "expect ResultValue ...".
    std::function<plat::Variant(const std::string& field)> Result;
    // "render FILE [LAYOUT]" of a form.
    std::function<void(plat::TCustomForm& form, const std::string& png, const std::string& layout)> Render;
};

class TScriptRunner {
public:
    TScriptRunner(std::vector<TScriptLine> lines, TTranscript& transcript, TScriptHost host);

    // Runs the queue commands at the head of the script (what dialogs during start-up need).
    void QueueLeading();
    // The modal driver: answers a host window or a message dialog from its queue, or runs
    // commands against the form until it closes or the script ends.
    void DriveForm(plat::TCustomForm& form);
    // Runs what is left once the module's form has closed (or never opened).
    void RunRest();
    // Real windows: one step, run from the presentation's loop (a posted message) while modal
    // forms are shown: answers a host window or dialog from its queue, or runs the next command
    // against the innermost modal form; when the script has ended it cancels that form. Answers
    // false once it is to stop (top level reached).
    bool PumpStep();
    void StopPumping() { fTopLevel = true; }
    bool Done() const { return fNext >= fLines.size(); }

private:
    struct TPick {
        bool None = false;
        std::vector<std::string> Keys;
        std::vector<int> Positions;  // from 0
    };
    bool AnswerHostWindow(plat::TCustomForm& form);
    void ExecuteGuarded(const TScriptLine& line, plat::TCustomForm* form);
    void Execute(const TScriptLine& line, plat::TCustomForm* form);
    bool Queue(const TScriptLine& line);  // true when the line was a queue command
    plat::TCustomForm* Target(plat::TCustomForm* form);

    std::vector<TScriptLine> fLines;
    size_t fNext = 0;
    TTranscript& fTranscript;
    TScriptHost fHost;
    std::deque<std::string> fAnswers;
    std::deque<TPick> fPicks;
    std::deque<std::string> fDates;  // "" = none
    std::deque<std::optional<std::string>> fTrees;
    size_t fMessageMark = 0;         // expect-message looks at messages from here on
    plat::TCustomForm* fOverride = nullptr;  // wait-form's choice at the current level
    // Real windows: the modal forms seen, innermost last, and the host windows answered.
    std::vector<std::unique_ptr<plat::TComponentWatch>> fShown;
    std::vector<std::pair<plat::TCustomForm*, std::string>> fShownNames;
    std::vector<plat::TCustomForm*> fAnswered;
    bool fTopLevel = false;
};

// The object a dotted path names below `root` (owned components by name, or class-typed
// published properties); raises plat::Exception naming the segment that is missing.
plat::TObject* ResolveObjectPath(plat::TObject* root, const std::string& path);
// Reads NAME.PROP: components read as their names, string lists as arrays of lines.
plat::Variant ReadPath(plat::TCustomForm& form, const std::string& path);
void WritePath(plat::TCustomForm& form, const std::string& path, const plat::Variant& value);

}  // namespace host

/*
 * Records a host run as a list of JSON event fragments and renders them as either one JSON
 * document or a short summary for people. Each recording method builds its members and passes them
 * through Add, which stores the fragment in fEvents and its kind in fKinds at the same index. Some
 * methods also keep plain-text lines (message codes, dialog lines, job lines) that only Summary
 * prints. Failure entries decide the "ok" member and the closing lines of the summary. ToJson and
 * Summary only read this state, so they can be called at any point and more than once.
 */
#include "client/host/Transcript.h"

#include <map>
#include <sstream>

#include "platform/core/VariantJson.h"

using namespace plat;

namespace host {

namespace {

// VariantToJson may throw for a value it cannot write. Such a value becomes a JSON string holding
// the reason instead, so one bad value does not lose the whole transcript.
std::string Json(const Variant& v) {
    try {
        return VariantToJson(v);
    } catch (const std::exception& e) {
        return JsonText(std::string("<cannot be written: ") + e.what() + ">");
    }
}

// With an error the answer is written as null and `out` is left out even when given. Example:
// operation "Get", error "boom" gives "operation": "Get", "args": <args JSON>, "answer": null,
// "error": "boom".
std::string CallMembers(const std::string& operation, const Variant& args, const Variant& answer, const Variant* out,
                        const std::string* error) {
    std::string s = "\"operation\": " + JsonText(operation) + ", \"args\": " + Json(args);
    if (error) return s + ", \"answer\": null, \"error\": " + JsonText(*error);
    s += ", \"answer\": " + Json(answer);
    if (out) s += ", \"out\": " + Json(*out);
    return s;
}

}  // namespace

// Goes through a string Variant so text gets the same canonical escapes as every other value in
// the transcript.
std::string JsonText(const std::string& text) { return VariantToJson(Variant(text)); }

// fKinds grows in step with fEvents, one entry per event, so Summary can count kinds without
// parsing the JSON. An empty `json` yields just {"kind": ...}.
void TTranscript::Add(const std::string& kind, const std::string& json) {
    fKinds.push_back(kind);
    fEvents.push_back("{\"kind\": " + JsonText(kind) + (json.empty() ? "" : ", " + json) + "}");
}

void TTranscript::Notify(int code) { Add("notify", "\"code\": " + std::to_string(code)); }

void TTranscript::Host(const std::string& service, const std::string& operation, const Variant& args,
                       const Variant& answer, const Variant* out, const std::string* error) {
    // Any GetMessage call with at least two arguments notes its first two arguments, read from
    // LowBound, joined by ';' (for example "E;000037"). This happens even when the call failed.
    if (operation == "GetMessage" && args.IsArray() && args.ElementCount() >= 2)
        fMessages.push_back(VarToStr(args[args.LowBound()]) + ";" + VarToStr(args[args.LowBound() + 1]));
    Add("host", "\"service\": " + JsonText(service) + ", " + CallMembers(operation, args, answer, out, error));
}

void TTranscript::Dialog(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                         const std::string& answer, bool unexpected) {
    std::string b = "[";
    for (size_t i = 0; i < buttons.size(); ++i) b += (i ? ", " : "") + JsonText(buttons[i]);
    b += "]";
    Add("dialog", "\"caption\": " + JsonText(caption) + ", \"text\": " + JsonText(text) + ", \"buttons\": " + b +
                      ", \"answer\": " + JsonText(answer) + ", \"unexpected\": " + (unexpected ? "true" : "false"));
    if (unexpected) ++fUnexpected;
    // The summary line keeps caption, text and answer unescaped, since it is meant for people, not
    // JSON.
    fDialogLines.push_back((unexpected ? "  unexpected: [" : "  [") + caption + "] " + text + " -> " + answer);
}

void TTranscript::Server(const std::string& operation, const Variant& args, const Variant& answer, const Variant* out,
                         const std::string* error) {
    Add("server", CallMembers(operation, args, answer, out, error));
}

void TTranscript::Object(const std::string& className, const std::string& operation, const Variant& args,
                         const Variant& answer, const Variant* out, const std::string* error) {
    Add("object", "\"class\": " + JsonText(className) + ", " + CallMembers(operation, args, answer, out, error));
}

void TTranscript::Form(const std::string& name, const std::string& event) {
    Add("form", "\"name\": " + JsonText(name) + ", \"event\": " + JsonText(event));
}

void TTranscript::Call(const std::string& operation, const Variant& args, const Variant& answer, const std::string* error) {
    // A plain call has no out value, so none is passed.
    Add("call", CallMembers(operation, args, answer, nullptr, error));
}

void TTranscript::Job(const std::string& jobNo, const std::string& status, int runs,
                      const std::vector<std::string>& files, const std::string& viewer, const std::string& messages) {
    std::string f = "[";
    for (size_t i = 0; i < files.size(); ++i) f += (i ? ", " : "") + JsonText(files[i]);
    f += "]";
    Add("job", "\"job\": " + JsonText(jobNo) + ", \"status\": " + JsonText(status) + ", \"runs\": " +
                   std::to_string(runs) + ", \"files\": " + f + ", \"viewer\": " + JsonText(viewer) +
                   ", \"messages\": " + JsonText(messages));
    // An empty status means the server did not know the job. Messages are listed only for FAILED
    // jobs, though the JSON event always carries them.
    fJobLines.push_back("  " + jobNo + ": " + (status.empty() ? "unknown to the server" : status));
    for (const std::string& file : files) fJobLines.push_back("    file:       " + file);
    if (!viewer.empty()) fJobLines.push_back("    web report: " + viewer);
    if (status == "FAILED" && !messages.empty()) fJobLines.push_back("    messages:   " + messages);
}

void TTranscript::UserMessage(const std::string& user, const std::string& jobNo, const std::string& text, double time) {
    Add("message", "\"user\": " + JsonText(user) + ", \"job\": " + JsonText(jobNo) + ", \"text\": " +
                       JsonText(text) + ", \"time\": " + Json(Variant::Date(time)));
    std::string shown = text;
    // Newlines become " | " so a message stays on one summary line, for example "a\nb" becomes "a
    // | b". The search resumes at the replacement, which holds no newline.
    for (size_t p = 0; (p = shown.find('\n', p)) != std::string::npos;) shown.replace(p, 1, " | ");
    fJobLines.push_back("  message for " + user + " (job " + jobNo + "): " + shown);
}

std::string TTranscript::ToJson(const std::string& program, int resultCode, const Variant& resultValue) const {
    std::ostringstream o;
    o << "{\"program\": " << JsonText(program) << ",\n \"events\": [";
    for (size_t i = 0; i < fEvents.size(); ++i) o << (i ? ",\n  " : "\n  ") << fEvents[i];
    // With no events the array closes on the same line as "[", giving "events": [],.
    o << (fEvents.empty() ? "],\n" : "\n ],\n");
    o << " \"result\": {\"ResultCode\": " << resultCode << ", \"ResultValue\": " << Json(resultValue) << "},\n";
    // "ok" is true only while no failure has been recorded.
    o << " \"ok\": " << (fFailures.empty() ? "true" : "false") << ",\n \"failures\": [";
    for (size_t i = 0; i < fFailures.size(); ++i) o << (i ? ", " : "") << JsonText(fFailures[i]);
    o << "]}\n";
    return o.str();
}

std::string TTranscript::Summary(const std::string& program, int resultCode, const Variant& resultValue) const {
    // std::map prints kinds in alphabetical order, not in the order they first appeared.
    std::map<std::string, int> counts;
    for (auto& k : fKinds) ++counts[k];
    std::ostringstream o;
    o << "erp-host " << program << ": " << fEvents.size() << " events (";
    bool first = true;
    for (auto& [k, n] : counts) {
        o << (first ? "" : ", ") << k << " " << n;
        first = false;
    }
    o << ")\n";
    if (!fMessages.empty()) {
        o << "messages asked for:";
        for (auto& m : fMessages) o << " " << m;
        o << "\n";
    }
    if (!fDialogLines.empty()) {
        o << "dialogs:\n";
        for (auto& d : fDialogLines) o << d << "\n";
    }
    if (!fJobLines.empty()) {
        o << "jobs:\n";
        for (auto& j : fJobLines) o << j << "\n";
    }
    o << "result: ResultCode " << resultCode << ", ResultValue " << Json(resultValue) << "\n";
    if (fFailures.empty()) {
        o << "every expectation held\n";
    } else {
        o << fFailures.size() << " failed:\n";
        for (auto& f : fFailures) o << "  " << f << "\n";
    }
    return o.str();
}

}  // namespace host

#pragma once
// The JSON transcript of a host run: one document
//   {"program", "events": [...], "result": {"ResultCode", "ResultValue"}, "ok", "failures": [...]}
// with the events in the order they happened, every value in the canonical Variant JSON form
// (docs/erp-host.md lists the event kinds and their members).
#include <string>
#include <vector>

#include "platform/core/Variant.h"

namespace host {

class TTranscript {
public:
    void Notify(int code);
    void Host(const std::string& service, const std::string& operation, const plat::Variant& args,
              const plat::Variant& answer, const plat::Variant* out = nullptr, const std::string* error = nullptr);
    void Dialog(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                const std::string& answer, bool unexpected);
    void Server(const std::string& operation, const plat::Variant& args, const plat::Variant& answer,
                const plat::Variant* out = nullptr, const std::string* error = nullptr);
    void Object(const std::string& className, const std::string& operation, const plat::Variant& args,
                const plat::Variant& answer, const plat::Variant* out = nullptr, const std::string* error = nullptr);
    void Form(const std::string& name, const std::string& event);
    void Call(const std::string& operation, const plat::Variant& args, const plat::Variant& answer,
              const std::string* error = nullptr);
    // A job the run submitted, as it stood when erp-host stopped following it: its status, the
    // output files of its last run and, when it is done, the web report viewer's address.
    void Job(const std::string& jobNo, const std::string& status, int runs, const std::vector<std::string>& files,
             const std::string& viewer, const std::string& messages);
    // An on-screen message the server recorded for the user (shown to a person, recorded here).
    void UserMessage(const std::string& user, const std::string& jobNo, const std::string& text, double time);
    // A failed expectation or command, said in words ("line 4: ...").
    void Failure(const std::string& text) { fFailures.push_back(text); }

    const std::vector<std::string>& Events() const { return fEvents; }
    const std::vector<std::string>& Failures() const { return fFailures; }
    // The kinds of the events in order ("notify", "host", ...), for summaries and tests.
    const std::vector<std::string>& Kinds() const { return fKinds; }
    // Message codes the module asked texts for ("E;000037"), in order.
    const std::vector<std::string>& Messages() const { return fMessages; }
    // Dialogs answered without a queued answer.
    int UnexpectedDialogs() const { return fUnexpected; }

    std::string ToJson(const std::string& program, int resultCode, const plat::Variant& resultValue) const;
    // A few lines for people: counts by kind, dialogs, failures, the result.
    std::string Summary(const std::string& program, int resultCode, const plat::Variant& resultValue) const;

private:
    void Add(const std::string& kind, const std::string& json);
    std::vector<std::string> fEvents, fKinds, fFailures, fMessages;
    std::vector<std::string> fDialogLines;
    std::vector<std::string> fJobLines;
    int fUnexpected = 0;
};

// A JSON text value ("..." with the canonical escapes).
std::string JsonText(const std::string& text);

}  // namespace host

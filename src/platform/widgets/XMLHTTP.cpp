/*
 * Wraps one synchronous HTTP exchange as a component with a ready state: open stores the request
 * and sets state 1, setRequestHeader and send work only in state 1, and a completed send sets
 * state 4, which the status and answer readers require. A transfer failure in send, or abort,
 * returns to state 0. A finished answer also blocks send until open runs again.
 */
#include "platform/widgets/XMLHTTP.h"

#include "platform/classes/ClassInfo.h"

namespace plat {

PLAT_REGISTER_CLASS(TXMLHTTP, TComponent) {
    b.Property("ConnectTimeout", &Self::ConnectTimeout, &Self::SetConnectTimeout).Default(30000);
    b.Property("Timeout", &Self::Timeout, &Self::SetTimeout).Default(60000);
}

TXMLHTTP::TXMLHTTP(TComponent* owner) : TComponent(owner) {}

void TXMLHTTP::open(const std::string& method, const std::string& url, bool async, const std::string& user,
                    const std::string& password) {
    // The refusal comes before any field changes, so the previous request and answer stay as they
    // were.
    if (async)
        throw EXMLHTTPError("Asynchronous requests are not supported: open \"" + url +
                            "\" with the asynchronous flag false");
    // Fields are assigned one by one, so time-outs set through the properties survive each open.
    fRequest.Method = method;
    fRequest.Url = url;
    fRequest.User = user;
    fRequest.Password = password;
    // Earlier headers and the earlier answer are dropped, so nothing carries over to the new
    // request.
    fRequest.Headers.clear();
    fResponse = {};
    fReadyState = 1;
}

void TXMLHTTP::setRequestHeader(const std::string& name, const std::string& value) {
    if (fReadyState != 1) throw EXMLHTTPError("setRequestHeader needs an opened request: call open first");
    fRequest.Headers.emplace_back(name, value);
}

void TXMLHTTP::send(const std::string& body) {
    if (fReadyState != 1) throw EXMLHTTPError("send needs an opened request: call open first");
    fRequest.Body = body;
    try {
        // fResponse changes only on success; after a failure it stays empty from open.
        fResponse = HttpPerform(fRequest);
    } catch (const EHttpError& e) {
        fReadyState = 0;
        throw EXMLHTTPError(e.Message());
    }
    fReadyState = 4;
}

void TXMLHTTP::abort() {
    fResponse = {};
    fReadyState = 0;
}

void TXMLHTTP::RequireAnswer(const char* what) const {
    if (fReadyState != 4)
        throw EXMLHTTPError(std::string(what) + " is not available before an answer came: call send first");
}

int TXMLHTTP::status() const {
    RequireAnswer("status");
    return fResponse.Status;
}

std::string TXMLHTTP::statusText() const {
    RequireAnswer("statusText");
    return fResponse.StatusText;
}

std::string TXMLHTTP::responseText() const {
    RequireAnswer("responseText");
    return fResponse.Body;
}

}  // namespace plat

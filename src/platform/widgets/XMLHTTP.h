#pragma once
// The XML HTTP request object as a component: open a request, send it, read the status and the
// answer. Forms create one (owned by the form) to see whether a web address answers before they
// send a browser there. Requests are synchronous: send returns when the answer is complete.
//
// send raises EXMLHTTPError when the request cannot be completed (no such host, refused, timed
// out, an address that is not http or https); an answer with any status is a completed request
// (status 404 included), as the object's callers expect. The transfer is net/HttpRequest.
#include <string>

#include "platform/classes/Classes.h"
#include "platform/net/HttpRequest.h"

namespace plat {

PLAT_DECLARE_EXCEPTION(EXMLHTTPError, Exception)

class TXMLHTTP : public TComponent {
    PLAT_CLASS(TXMLHTTP)
    explicit TXMLHTTP(TComponent* owner);

    // Prepares a request. Async must be false: only synchronous requests are supported (an
    // asynchronous one raises, so a caller never waits on an answer that cannot come).
    void open(const std::string& method, const std::string& url, bool async = false,
              const std::string& user = "", const std::string& password = "");
    void setRequestHeader(const std::string& name, const std::string& value);
    // Sends the prepared request with an optional body and waits for the answer.
    void send(const std::string& body = "");
    // Forgets the request and its answer.
    void abort();

    // 0 nothing opened, 1 opened, 4 answer complete.
    int readyState() const { return fReadyState; }
    int status() const;
    std::string statusText() const;
    std::string responseText() const;

    // Published: time-outs in milliseconds (connect, whole transfer).
    int ConnectTimeout() const { return static_cast<int>(fRequest.ConnectTimeoutMs); }
    void SetConnectTimeout(int ms) { fRequest.ConnectTimeoutMs = ms; }
    int Timeout() const { return static_cast<int>(fRequest.TimeoutMs); }
    void SetTimeout(int ms) { fRequest.TimeoutMs = ms; }

private:
    void RequireAnswer(const char* what) const;
    THttpRequest fRequest;
    THttpResponse fResponse;
    int fReadyState = 0;
};

}  // namespace plat

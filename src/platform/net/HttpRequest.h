#pragma once
// A synchronous HTTP request through libcurl: the transfer under the platform's XML HTTP request
// component (widgets/XMLHTTP.h) and anything else that needs one plain request and its answer.
//
// Only http and https are spoken (a URL taken from master data must not read local files or
// reach other protocols). A request that cannot be completed (no such host, refused, timed out,
// malformed URL, too large an answer) raises EHttpError naming the URL and the cause. An answer
// with any status, 404 and 500 included, is a completed request: its status is returned, not
// raised, as the caller decides what a status means.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"

namespace plat {

PLAT_DECLARE_EXCEPTION(EHttpError, Exception)

struct THttpRequest {
    std::string Method = "GET";   // GET, POST, HEAD, PUT, DELETE (any case)
    std::string Url;
    std::string Body;             // sent for POST and PUT
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string User, Password;   // basic authentication when User is not empty
    long ConnectTimeoutMs = 30000;  // bounded, so a silent site cannot hold the caller for ever
    long TimeoutMs = 60000;         // the whole transfer
    size_t MaxResponseBytes = 16u << 20;
};

struct THttpResponse {
    int Status = 0;               // 200, 404, ...
    std::string StatusText;       // "OK", "Not Found", ... as the server sent it
    std::string ContentType;
    std::string Body;             // the bytes as received
};

// Performs the request and waits for the answer.
THttpResponse HttpPerform(const THttpRequest& request);

// The URL as it goes on the wire: blanks, control characters, bytes above 127 and the characters
// a URL may not carry literally ("<>\"\\^`{|}") are percent-encoded (UTF-8 bytes); everything
// else, "%", "&", "=", "?" and "#" included, is left alone, so what the caller built keeps its
// meaning. This is what a browser does with a typed address.
std::string EscapeUrlForRequest(const std::string& url);

}  // namespace plat

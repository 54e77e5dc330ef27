/*
 * Performs one blocking HTTP or HTTPS transfer with a libcurl easy handle and turns the outcome
 * into a THttpResponse or an EHttpError. HttpPerform checks the method and URL, escapes the URL
 * and sets the options. It hands one TTransfer to both callbacks, which fill the body and the
 * reason phrase of the same response while curl_easy_perform runs. TCurlHandle frees the handle
 * and header list on every exit, throws included, and libcurl's global setup runs once per process
 * before the first handle.
 */
#include "platform/net/HttpRequest.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>

namespace plat {

namespace {

std::once_flag gCurlInit;

// State shared by both callbacks for one transfer; TooLarge lets HttpPerform tell an answer cut
// off at Limit from other libcurl failures.
struct TTransfer {
    THttpResponse* Response;
    size_t Limit;
    bool TooLarge = false;
};

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<TTransfer*>(user);
    const size_t n = size * count;
    // Example: with Limit 1000 and 900 bytes already held, a 200-byte chunk is refused whole, so
    // Body never exceeds Limit; returning fewer bytes than offered makes libcurl stop with a write
    // error.
    if (t->Response->Body.size() + n > t->Limit) {
        t->TooLarge = true;
        return 0;  // stops the transfer
    }
    t->Response->Body.append(data, n);
    return n;
}

// The reason phrase of the last status line ("HTTP/1.1 404 Not Found" -> "Not Found").
size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<TTransfer*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    // The status lines of redirects and interim answers overwrite StatusText in turn. "HTTP/2 200"
    // has no second blank, so its phrase is empty.
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        const auto first = line.find(' ');
        const auto second = first == std::string::npos ? first : line.find(' ', first + 1);
        t->Response->StatusText = second == std::string::npos ? "" : line.substr(second + 1);
    }
    return n;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct TCurlHandle {
    CURL* Curl = curl_easy_init();
    curl_slist* Headers = nullptr;
    ~TCurlHandle() {
        if (Headers) curl_slist_free_all(Headers);
        if (Curl) curl_easy_cleanup(Curl);
    }
};

}  // namespace

// Each byte at or below a blank, at or above 0x7F, or found in kUnsafe becomes "%" plus two
// upper-case hex digits from its high and low nibble: "a b" gives "a%20b" and the UTF-8 bytes of
// "é" give "%C3%A9".
std::string EscapeUrlForRequest(const std::string& url) {
    static const char* kHex = "0123456789ABCDEF";
    static const std::string kUnsafe = "<>\"\\^`{|}";
    std::string out;
    out.reserve(url.size());
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7F || kUnsafe.find(static_cast<char>(c)) != std::string::npos) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

THttpResponse HttpPerform(const THttpRequest& request) {
    // call_once runs the global setup exactly once, even when several threads make their first
    // request at the same moment.
    std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const std::string method = Upper(request.Method);
    const std::string url = EscapeUrlForRequest(request.Url);
    // Messages name the URL as the caller gave it, not the escaped form, with the method
    // upper-cased, so "get" is accepted and reported as GET.
    auto fail = [&](const std::string& why) {
        return EHttpError("The " + method + " request to \"" + request.Url + "\" failed: " + why);
    };
    if (method != "GET" && method != "POST" && method != "HEAD" && method != "PUT" && method != "DELETE")
        throw fail("the method is not one of GET, POST, HEAD, PUT, DELETE");
    if (request.Url.empty()) throw fail("the address is empty");

    TCurlHandle h;
    if (!h.Curl) throw fail("the transfer could not be started");
    THttpResponse response;
    TTransfer transfer{&response, request.MaxResponseBytes};
    char error[CURL_ERROR_SIZE] = {0};
    CURL* c = h.Curl;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    // The redirect protocols are restricted too, so a Location header cannot lead the transfer to
    // a scheme other than http or https.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for its timeouts, so the transfer can run on any thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.ConnectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.TimeoutMs);
    // libcurl writes its detailed message into error during curl_easy_perform; the buffer lives
    // until this function returns.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &CollectHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    if (method == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else if (method == "POST" || method == "PUT") {
        // libcurl reads POSTFIELDS in place, so request.Body must stay unchanged until
        // curl_easy_perform returns; the explicit size sends a body that contains zero bytes in
        // full. PUT reuses this body setup and only swaps the verb.
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.Body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.Body.size()));
        if (method == "PUT") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PUT");
    } else if (method == "DELETE") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "DELETE");
    }
    for (const auto& [name, value] : request.Headers)
        h.Headers = curl_slist_append(h.Headers, (name + ": " + value).c_str());
    if (h.Headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, h.Headers);
    if (!request.User.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, request.User.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, request.Password.c_str());
    }

    const CURLcode rc = curl_easy_perform(c);
    // Checked before rc, because a refused chunk also makes rc a write error and this message
    // names the real cause.
    if (transfer.TooLarge)
        throw fail("the answer is larger than " + std::to_string(request.MaxResponseBytes) + " bytes");
    if (rc != CURLE_OK) throw fail(*error ? std::string(error) : curl_easy_strerror(rc));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    char* contentType = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &contentType);
    response.Status = static_cast<int>(status);
    // The Content-Type string belongs to the handle, which h frees on return, so it is copied into
    // the response first.
    if (contentType) response.ContentType = contentType;
    return response;
}

}  // namespace plat

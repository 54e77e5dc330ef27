/*
 * Posts one SOAP request with libcurl and writes the extracted answer to a file, behind a plain C
 * entry point. CallWebServiceFx builds the body with Envelope and collects the response through
 * Collect, keeping the Content-Type charset. ReadAnswer then parses the body with libxml2 and
 * pulls out the return value or fault string; a body that is no SOAP envelope is converted by
 * ToUtf8 instead. Every failure goes through Fail, which stores the reason in a thread-local
 * string and returns the numeric code.
 */
#include "client/callwebservice/CallWebService.h"
#include "client/callwebservice/XmlText.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>
#include <iconv.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// One reason per thread, so concurrent callers do not see each other's errors. The pointer
// CallWebServiceLastError returns refers to this thread's string and changes with that thread's
// next call.
thread_local std::string lastError;

constexpr long kConnectTimeoutSeconds = 15;
constexpr long kTimeoutSeconds = 120;

// Codes used: 1 missing address or file name, 2 no transfer handle, 3 transport error, 4 HTTP
// status, 5 SOAP fault, 6 charset, 7 file write, 8 exception.
int Fail(int code, const std::string& reason) {
    lastError = reason;
    return code;
}

std::string Envelope(const std::string& operation, const std::string& request) {
    // Only the last dot splits. "A.B.run" gives element run with namespace urn:A.B. Without a dot
    // the element carries no xmlns at all. The request text is escaped into the request element's
    // content.
    const size_t dot = operation.rfind('.');
    const std::string method = dot == std::string::npos ? operation : operation.substr(dot + 1);
    const std::string ns = dot == std::string::npos ? "" : " xmlns=\"urn:" + xqxml::Escape(operation.substr(0, dot)) + "\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
           method + ns + "><request>" + xqxml::Escape(request) + "</request></" + method + "></soap:Body></soap:Envelope>";
}

// Returning the full byte count tells libcurl every byte was taken; any other value would abort
// the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The charset a Content-Type names, "" when none.
std::string CharsetOf(const char* contentType) {
    if (!contentType) return "";
    std::string ct = contentType;
    for (char& c : ct) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t at = ct.find("charset=");
    if (at == std::string::npos) return "";
    // For text/xml; Charset="ISO-8859-1" the lowered text after charset= is "iso-8859-1" with its
    // quotes. The leading quote is dropped and the value ends at the closing quote, giving
    // iso-8859-1.
    std::string cs = ct.substr(at + 8);
    if (!cs.empty() && cs.front() == '"') cs.erase(0, 1);
    size_t end = cs.find_first_of("\"; ");
    return end == std::string::npos ? cs : cs.substr(0, end);
}

bool ToUtf8(const std::string& bytes, const std::string& charset, std::string& out) {
    if (charset.empty() || charset == "utf-8" || charset == "utf8") {
        out = bytes;
        return true;
    }
    // The gb2312 and big5 labels are handed to iconv under other names. Every other label goes to
    // iconv as CharsetOf lowered it.
    const std::string from = charset == "gb2312" ? "CP936" : charset == "big5" ? "CP950" : charset;
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // The buffer has room for four output bytes per input byte plus slack. If iconv still fails,
    // for example on invalid or truncated input, the whole conversion is refused.
    std::string result(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* dst = result.data();
    size_t outLeft = result.size();
    const bool ok = iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok) return false;
    result.resize(result.size() - outLeft);
    out = std::move(result);
    return true;
}

// libxml2 keeps the local name apart from the prefix, so soap:Body and SOAP-ENV:Body both match
// "Body". The namespace itself is not checked.
bool IsNamed(xmlNodePtr n, const char* localName) {
    return n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST localName) == 0;
}

xmlNodePtr FirstElement(xmlNodePtr parent) {
    for (xmlNodePtr c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) return c;
    return nullptr;
}

std::string TextOf(xmlNodePtr n) {
    xmlChar* t = xmlNodeGetContent(n);
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return s;
}

// The content of the return value: its text, or, when the service answers with elements rather
// than escaped text, those elements as XML text (their namespace declarations kept).
std::string InnerXml(xmlDocPtr doc, xmlNodePtr value) {
    if (!FirstElement(value)) return TextOf(value);
    std::string xml;
    xmlBufferPtr buffer = xmlBufferCreate();
    // Each child, text and comments included, is dumped on its own into the emptied buffer. The
    // result is the children in order, without the value element's own tag.
    for (xmlNodePtr c = value->children; c; c = c->next) {
        xmlBufferEmpty(buffer);
        if (xmlNodeDump(buffer, doc, c, 0, 0) >= 0) xml.append(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    }
    xmlBufferFree(buffer);
    return xml;
}

// The return value of a SOAP answer. False with a reason for a fault; `isSoap` false when the
// answer is no SOAP envelope.
bool ReadAnswer(const std::string& body, std::string& answer, std::string& reason, bool& isSoap) {
    isSoap = false;
    xmlDocPtr doc = xmlReadMemory(body.data(), static_cast<int>(body.size()), "answer.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // An unparseable body, or a document whose root is not Envelope, is no error here. isSoap
    // stays false and the caller writes the raw body.
    if (!doc) return true;
    xmlNodePtr env = xmlDocGetRootElement(doc);
    if (!IsNamed(env, "Envelope")) {
        xmlFreeDoc(doc);
        return true;
    }
    isSoap = true;
    xmlNodePtr bodyNode = nullptr;
    // If several Body elements occur, the last one is used.
    for (xmlNodePtr c = env->children; c; c = c->next)
        if (IsNamed(c, "Body")) bodyNode = c;
    xmlNodePtr response = FirstElement(bodyNode);
    bool ok = true;
    if (IsNamed(response, "Fault")) {
        ok = false;
        reason = "SOAP fault";
        for (xmlNodePtr c = response->children; c; c = c->next)
            if (IsNamed(c, "faultstring")) reason = TextOf(c);
    } else if (xmlNodePtr value = FirstElement(response)) {
        answer = InnerXml(doc, value);
    } else {
        // A response element without child elements yields its own text. No response element at
        // all yields an empty answer.
        answer = response ? TextOf(response) : "";
    }
    xmlFreeDoc(doc);
    return ok;
}

std::once_flag curlInit;

}  // namespace

extern "C" CALLWEBSERVICE_API int CallWebServiceFx(const char* address, const char* operation, const char* request,
                                                   const char* resultFile) {
    lastError.clear();
    try {
        const std::string url = address ? address : "";
        const std::string op = operation ? operation : "";
        const std::string file = resultFile ? resultFile : "";
        if (url.empty()) return Fail(1, "No service address");
        if (file.empty()) return Fail(1, "No result file name");
        std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

        CURL* curl = curl_easy_init();
        if (!curl) return Fail(2, "Cannot start the transfer");
        const std::string envelope = Envelope(op, request ? request : "");
        const std::string action = "SOAPAction: \"" + op + "\"";
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
        headers = curl_slist_append(headers, action.c_str());
        std::string body;
        char error[CURL_ERROR_SIZE] = {0};
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, envelope.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(envelope.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        const CURLcode rc = curl_easy_perform(curl);
        long status = 0;
        char* contentType = nullptr;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // The Content-Type string belongs to the handle, so the charset is copied out before
        // curl_easy_cleanup frees it.
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
        const std::string charset = CharsetOf(contentType);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        if (rc != CURLE_OK) return Fail(3, *error ? std::string(error) : curl_easy_strerror(rc));

        std::string answer, reason;
        bool isSoap = false;
        // A SOAP fault comes with status 500; its fault string is the better reason.
        if (!ReadAnswer(body, answer, reason, isSoap)) return Fail(5, reason);
        // Reached only when the body held no fault, so a SOAP answer with status 400 or above
        // still fails here.
        if (status >= 400) return Fail(4, "HTTP status " + std::to_string(status));
        // Text taken from a SOAP answer is already UTF-8 from libxml2. Only a non-SOAP body is
        // converted, and it then becomes the answer.
        if (!isSoap && !ToUtf8(body, charset, answer)) return Fail(6, "Cannot read the answer's charset " + charset);

        // The caller names a file in a shared folder: never write through a link planted there.
        const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0) return Fail(7, "Cannot write " + file + ": " + std::strerror(errno));
        size_t done = 0;
        // Short writes are continued and interrupted writes retried. A zero or failed write ends
        // the loop, and the length check below reports it.
        while (done < answer.size()) {
            const ssize_t n = write(out, answer.data() + done, answer.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        if (close(out) != 0 || done != answer.size()) return Fail(7, "Cannot write " + file);
        return 0;
    } catch (const std::exception& e) {
        return Fail(8, e.what());
    } catch (...) {
        return Fail(8, "Unexpected failure");
    }
}

extern "C" CALLWEBSERVICE_API const char* CallWebServiceLastError(void) { return lastError.c_str(); }

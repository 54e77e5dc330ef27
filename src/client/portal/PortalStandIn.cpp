/*
 * Answers a SOAP getAllUser call on one path. Answer checks the path and method, takes the first
 * element in the SOAP Body as the operation, and reads the text of its "request" element. That
 * text is itself an XML document, which PortalAnswer parses for the user and organization.
 * PortalAnswer returns a Response listing the users of that company, or a Status with code 1. The
 * result goes into the return element either escaped as text or as raw elements, as fShape
 * chooses.
 */
#include "client/portal/PortalStandIn.h"
#include "client/callwebservice/XmlText.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fstream>
#include <stdexcept>

namespace xqhttp {

namespace {

// XML_PARSE_NONET forbids network fetches, and the other flags silence libxml's messages; a failed
// parse shows only as a null document.
xmlDocPtr Parse(const std::string& text) {
    return xmlReadMemory(text.data(), static_cast<int>(text.size()), "request.xml", nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

// The first element named `name` (local name) in document order below `node`.
xmlNodePtr Find(xmlNodePtr node, const char* name) {
    // The search is depth-first, so a match nested in an earlier child wins over a later sibling.
    // `node` itself is not tested.
    for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (xmlStrcmp(c->name, BAD_CAST name) == 0) return c;
        if (xmlNodePtr below = Find(c, name)) return below;
    }
    return nullptr;
}

std::string Attribute(xmlNodePtr node, const char* name) {
    if (!node) return "";
    xmlChar* v = xmlGetProp(node, BAD_CAST name);
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

std::string Content(xmlNodePtr node) {
    xmlChar* v = xmlNodeGetContent(node);
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

std::string Status(const std::string& code, const std::string& description) {
    // Only the description is escaped; `code` goes in as given.
    return "<Response><Status code=\"" + code + "\" Description=\"" + xqxml::Escape(description) + "\"/></Response>";
}

std::string Envelope(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

Response Fault(int status, const std::string& reason) {
    Response r;
    r.Status = status;
    r.ContentType = "text/xml; charset=utf-8";
    r.Body = Envelope("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>" + xqxml::Escape(reason) +
                      "</faultstring></soap:Fault>");
    return r;
}

}  // namespace

std::vector<PortalUser> PortalStandIn::SampleUsers() {
    return {{"C01", "U001", "王建国"}, {"C01", "U002", "李晓梅"}, {"C01", "U003", "张志强"},
            {"C01", "U004", "陈静"},   {"C01", "U005", "周思远"}, {"C01", "ADMIN", "系统管理员"}};
}

std::vector<PortalUser> PortalStandIn::ReadUsers(const std::string& fileName) {
    std::ifstream in(fileName);
    if (!in) throw std::runtime_error("Cannot read the users file " + fileName);
    std::vector<PortalUser> users;
    // Each line holds company TAB id TAB name; a trailing CR is dropped for CRLF files, and blank
    // lines and '#' lines are skipped. The name is everything after the second tab. Example:
    // "C01\tU001\tName" gives company C01, id U001, name Name.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) throw std::runtime_error("Not company<TAB>id<TAB>name in " + fileName + ": " + line);
        users.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return users;
}

PortalStandIn::PortalStandIn(std::vector<PortalUser> users, AnswerShape shape, std::string path)
    : fUsers(std::move(users)), fShape(shape), fPath(std::move(path)) {}

std::string PortalStandIn::PortalAnswer(const std::string& portalRequest) const {
    xmlDocPtr doc = Parse(portalRequest);
    if (!doc) return Status("1", "The request is no XML document");
    xmlNodePtr root = xmlDocGetRootElement(doc);
    const std::string user = Attribute(Find(root, "Authentication"), "user");
    const std::string company = Attribute(Find(root, "Organization"), "name");
    // The values are copied into strings before the document is freed. Find searches the whole
    // tree even when the root is not Request.
    const bool isRequest = root && xmlStrcmp(root->name, BAD_CAST "Request") == 0;
    xmlFreeDoc(doc);
    if (!isRequest) return Status("1", "The request has no Request element");
    if (user.empty()) return Status("1", "No user in the request");
    std::string records;
    bool known = false;
    // Companies must match exactly, and an organization is known only if at least one user belongs
    // to it.
    for (const PortalUser& u : fUsers) {
        if (u.Company != company) continue;
        known = true;
        records += "<Record><Field name=\"Id\" value=\"" + xqxml::Escape(u.Id) + "\"/><Field name=\"Name\" value=\"" +
                   xqxml::Escape(u.Name) + "\"/></Record>";
    }
    if (!known) return Status("1", "Unknown organization " + company);
    return "<Response><Status code=\"0\" Description=\"\"/><Records>" + records + "</Records></Response>";
}

Response PortalStandIn::Answer(const Request& request) const {
    // The query string is ignored when comparing the path.
    const std::string path = request.Target.substr(0, request.Target.find('?'));
    if (path != fPath) {
        Response r;
        r.Status = 404;
        r.Body = "No service at " + path;
        return r;
    }
    if (request.Method != "POST") return Fault(400, "The service answers POST requests only");
    xmlDocPtr doc = Parse(request.Body);
    if (!doc) return Fault(400, "The request is no SOAP envelope");
    xmlNodePtr body = Find(xmlDocGetRootElement(doc), "Body");
    xmlNodePtr operation = nullptr;
    // The operation is the first element child of Body, compared by its local name.
    for (xmlNodePtr c = body ? body->children : nullptr; c && !operation; c = c->next)
        if (c->type == XML_ELEMENT_NODE) operation = c;
    const std::string name = operation ? reinterpret_cast<const char*>(operation->name) : "";
    // Empty when the operation has no "request" element.
    const std::string portalRequest = Content(Find(operation, "request"));
    xmlFreeDoc(doc);
    if (name != "getAllUser") return Fault(500, "Unknown operation " + name);

    const std::string answer = PortalAnswer(portalRequest);
    Response r;
    r.ContentType = "text/xml; charset=utf-8";
    // kEscaped escapes the inner answer so the return element carries it as text; otherwise its
    // elements are nested directly.
    r.Body = Envelope("<getAllUserResponse><return>" + (fShape == AnswerShape::kEscaped ? xqxml::Escape(answer) : answer) +
                      "</return></getAllUserResponse>");
    return r;
}

}  // namespace xqhttp

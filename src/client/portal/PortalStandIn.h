#pragma once
// The portal stand-in: answers the portal's web service operation "PORTAL.getAllUser" the way the
// recipients dialog reads it, for tests and the sample installation (docs/notification.md).
//
// Request: a SOAP 1.1 POST (as the web service library sends it) whose operation element holds
// <request> with the portal request as text: <Request><Access><Authentication user=".."/>
// <Organization name=".."/><Locale language=".."/></Access>...</Request>.
// Answer: <Response><Status code="0" Description=""/><Records><Record><Field name="Id" value=".."/>
// <Field name="Name" value=".."/></Record>...</Records></Response>, returned inside
// <getAllUserResponse><return>, escaped as text (kEscaped) or as elements (kElement). An unknown
// organization, a missing user or an unreadable request answers Status code "1" with a Description;
// another operation answers a SOAP fault.
#include <string>
#include <vector>

#include "client/portal/LoopbackHttpServer.h"

namespace xqhttp {

struct PortalUser {
    std::string Company;
    std::string Id;
    std::string Name;
};

enum class AnswerShape { kEscaped, kElement };

class PortalStandIn {
public:
    // The users of the sample company (C01).
    static std::vector<PortalUser> SampleUsers();
    // Users read from a text file: one "company<TAB>id<TAB>name" per line, UTF-8; "#" starts a
    // comment line. Raises std::runtime_error when the file cannot be read.
    static std::vector<PortalUser> ReadUsers(const std::string& fileName);

    explicit PortalStandIn(std::vector<PortalUser> users, AnswerShape shape = AnswerShape::kEscaped,
                           std::string path = "/PortalWS");

    // The HTTP answer to one request.
    Response Answer(const Request& request) const;
    // The portal answer document for one portal request text.
    std::string PortalAnswer(const std::string& portalRequest) const;

private:
    std::vector<PortalUser> fUsers;
    AnswerShape fShape;
    std::string fPath;
};

}  // namespace xqhttp

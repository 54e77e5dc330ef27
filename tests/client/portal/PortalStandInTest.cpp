// The portal stand-in: what it answers for the portal's operation, other paths and operations,
// and the users file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "client/portal/PortalStandIn.h"

using namespace xqhttp;

namespace {

// Builds a SOAP POST whose request element holds the portal document as text. Only '<' and '&' are
// escaped, which is enough to keep the envelope well-formed.
Request SoapPost(const std::string& operation, const std::string& portalRequest, const std::string& path = "/PortalWS") {
    std::string escaped;
    for (char c : portalRequest) escaped += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
    Request r;
    r.Method = "POST";
    r.Target = path;
    r.Body = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
             operation + " xmlns=\"urn:PORTAL\"><request>" + escaped + "</request></" + operation +
             "></soap:Body></soap:Envelope>";
    return r;
}

// The user goes in the Authentication element and the company in Organization's name attribute.
// The password is always empty.
std::string PortalRequest(const std::string& user, const std::string& company) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     <Authentication user=\"" + user +
           "\" password=\"\"/>     <Organization name=\"" + company + "\"/>   </Access> </Request>";
}

// Of three users, two belong to C01. The answer lists only those two, in the order given, with
// status code 0. '&', '<' and '>' in the ids and names are escaped inside the attribute values.
TEST(PortalStandIn, AnswersTheUsersOfTheCompany) {
    PortalStandIn portal({{"C01", "U001", "王建国"}, {"C02", "X", "other"}, {"C01", "A&B", "<x>"}});
    EXPECT_EQ(portal.PortalAnswer(PortalRequest("U001", "C01")),
              "<Response><Status code=\"0\" Description=\"\"/><Records><Record><Field name=\"Id\" value=\"U001\"/>"
              "<Field name=\"Name\" value=\"王建国\"/></Record><Record><Field name=\"Id\" value=\"A&amp;B\"/>"
              "<Field name=\"Name\" value=\"&lt;x&gt;\"/></Record></Records></Response>");
    struct Case {
        std::string request, description;
    } failures[] = {
        {PortalRequest("U001", "C99"), "Unknown organization C99"},
        {PortalRequest("", "C01"), "No user in the request"},
        {"<Other/>", "The request has no Request element"},
        {"not xml", "The request is no XML document"},
    };
    // Each refused request answers status code 1, with the reason in Description and no Records
    // element.
    for (const Case& c : failures)
        EXPECT_EQ(portal.PortalAnswer(c.request), "<Response><Status code=\"1\" Description=\"" + c.description + "\"/></Response>")
            << c.request;
}

// By default the portal's Response travels as escaped text inside return, so its quotes show as
// &quot;. AnswerShape::kElement puts the same Response there as child elements instead.
TEST(PortalStandIn, WrapsTheAnswerInTheSoapReturnEscapedOrAsElements) {
    const std::vector<PortalUser> users = PortalStandIn::SampleUsers();
    ASSERT_EQ(users.size(), 6u);
    const Response escaped = PortalStandIn(users).Answer(SoapPost("getAllUser", PortalRequest("U001", "C01")));
    EXPECT_EQ(escaped.Status, 200);
    EXPECT_NE(escaped.Body.find("<getAllUserResponse><return>&lt;Response&gt;&lt;Status code=&quot;0&quot;"),
              std::string::npos)
        << escaped.Body;
    const Response element =
        PortalStandIn(users, AnswerShape::kElement).Answer(SoapPost("getAllUser", PortalRequest("U001", "C01")));
    EXPECT_NE(element.Body.find("<getAllUserResponse><return><Response><Status code=\"0\""), std::string::npos)
        << element.Body;

    // Only /PortalWS is served: any other path gives 404. An operation other than getAllUser gives
    // a SOAP fault with status 500, and a GET to the right path gives 400.
    PortalStandIn portal(users);
    EXPECT_EQ(portal.Answer(SoapPost("getAllUser", "", "/other")).Status, 404);
    const Response unknown = portal.Answer(SoapPost("dropAllUsers", ""));
    EXPECT_EQ(unknown.Status, 500);
    EXPECT_NE(unknown.Body.find("<faultstring>Unknown operation dropAllUsers</faultstring>"), std::string::npos);
    Request get = SoapPost("getAllUser", "");
    get.Method = "GET";
    EXPECT_EQ(portal.Answer(get).Status, 400);
}

// The file format is one user per line, with company, id and name separated by tabs. Lines
// starting with '#' and blank lines are skipped, and CRLF endings are accepted. Tabs after the
// second one stay part of the name.
TEST(PortalStandIn, ReadsUsersFiles) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("portal-users-" + std::to_string(getpid()));
    std::ofstream(file) << "# company, id, name\r\nC01\tU001\t王建国\r\n\nC02\tX\tName with\ttab\n";
    const std::vector<PortalUser> users = PortalStandIn::ReadUsers(file.string());
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].Company + "|" + users[0].Id + "|" + users[0].Name, "C01|U001|王建国");
    EXPECT_EQ(users[1].Name, "Name with\ttab");
    // A line without tabs makes ReadUsers throw, and so does the file once it has been removed.
    std::ofstream(file) << "C01 U001 no tabs\n";
    EXPECT_THROW(PortalStandIn::ReadUsers(file.string()), std::runtime_error);
    std::filesystem::remove(file);
    EXPECT_THROW(PortalStandIn::ReadUsers(file.string()), std::runtime_error);
}

}  // namespace

/*
 * Turns a recipients document into TRecipient values and hands notices on through two senders. The
 * first sender writes each notice as a file in a folder; the second sends it as mail over SMTP
 * through libcurl. Both raise a platform exception carrying the reason when a notice cannot be
 * handed on.
 */
#include "server/JobNotification.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/xml/XmlDocument.h"

using namespace plat;

namespace rcs {

std::vector<TRecipient> ParseRecipients(const std::string& document) {
    std::vector<TRecipient> out;
    // Surrounding blanks are trimmed first, so " N " also gives the empty list.
    const std::string text = Trim(document);
    if (text.empty() || text == "N") return out;
    TXmlDocument doc;
    if (!doc.LoadXML(text) || !doc.DocumentElement())
        throw EConvertError("the recipients document is not XML: " + doc.ParseError().Reason);
    for (const TXmlNode& node : doc.DocumentElement().ChildNodes()) {
        if (node.NodeType() != ntElement) continue;
        TRecipient r;
        r.ID = node.GetAttribute("ID");
        // Children with a blank ID are skipped. Element names are never read, so gaps in the R
        // numbering do not matter here.
        if (Trim(r.ID).empty()) continue;
        r.Name = node.GetAttribute("Name");
        r.Mob = node.GetAttribute("Mob");
        r.Mail = node.GetAttribute("Mail");
        r.Type = node.GetAttribute("Type");
        const std::string msg = node.GetAttribute("Msg");
        // Msg is read by position, and a short Msg leaves the later channels off: "Y" asks for the
        // on-screen message only.
        r.ByScreen = msg.size() > 0 && msg[0] == 'Y';
        r.ByText = msg.size() > 1 && msg[1] == 'Y';
        r.ByMail = msg.size() > 2 && msg[2] == 'Y';
        out.push_back(r);
    }
    return out;
}

void TFileDropSender::Send(const TNotice& n) {
    std::error_code ec;
    // A failure to create the folder is ignored here; it then shows up as the write error below.
    std::filesystem::create_directories(fFolder, ec);
    const std::string file = fFolder + "/" + n.Key + ".txt";
    const std::string part = file + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << "To: " << n.To << "\nName: " << n.Name << "\nSubject: " << n.Subject << "\n\n" << n.Body << "\n";
        if (!out) throw EInOutError("cannot write " + part + ": " + std::strerror(errno), errno);
    }
    // Renamed into place, so a program forwarding the folder never sees half a message.
    if (std::rename(part.c_str(), file.c_str()) != 0)
        throw EInOutError("cannot move " + part + " into place: " + std::strerror(errno), errno);
}

TSmtpSender::TSmtpSender(std::string url, std::string from, std::string user, std::string password)
    : fUrl(std::move(url)), fFrom(std::move(from)), fUser(std::move(user)), fPassword(std::move(password)) {}

namespace {

struct TUpload {
    std::string Data;
    size_t Pos = 0;
};

// This is libcurl's read callback. It copies at most size*count bytes from Pos onward and advances
// Pos; returning 0 ends the upload. A 100-byte message read with a 64-byte buffer gives 64, then
// 36, then 0.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<TUpload*>(user);
    const size_t n = std::min(size * count, up->Data.size() - up->Pos);
    std::memcpy(buffer, up->Data.data() + up->Pos, n);
    up->Pos += n;
    return n;
}

}  // namespace

void TSmtpSender::Send(const TNotice& n) {
    CURL* curl = curl_easy_init();
    if (!curl) throw EOSError("cannot start a mail transfer (libcurl)", 0);
    TUpload upload;
    upload.Data = "From: " + fFrom + "\r\nTo: " + n.To + "\r\nSubject: " + n.Subject +
                  "\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n" + n.Body + "\r\n";
    curl_slist* to = curl_slist_append(nullptr, ("<" + n.To + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_URL, fUrl.c_str());
    // libcurl copies string options, so the temporary string built here may end with this
    // statement.
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + fFrom + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, to);
    if (!fUser.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, fUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, fPassword.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // With no signals, libcurl's timeouts do not rely on signal handlers; the whole transfer is
    // limited to 60 seconds.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    const CURLcode rc = curl_easy_perform(curl);
    // The list and the handle are freed before the result is checked, so a failed transfer
    // releases them too.
    curl_slist_free_all(to);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK)
        throw EOSError("mail to " + n.To + " through " + fUrl + " failed: " + curl_easy_strerror(rc) +
                           "; check SmtpUrl and SmtpFrom in OrreryS.ini [Notify]",
                       static_cast<int>(rc));
}

}  // namespace rcs

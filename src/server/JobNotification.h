#pragma once
// Telling the recipients of a job that it ended. The recipients document (environment element 12
// of the job request) names each recipient with ID, Name, Mob, Mail, Type and Msg, whose three
// characters ask for an on-screen message, a text message and a mail ("Y"/"N"). On-screen
// messages go into the store for the host to poll (PollMessages); text messages and mails go to
// pluggable senders: a file-drop sender (shipped; one file per message in a folder another program
// forwards) and an SMTP sender for mail.
#include <memory>
#include <string>
#include <vector>

namespace rcs {

struct TRecipient {
    std::string ID, Name, Mob, Mail, Type;
    bool ByScreen = false, ByText = false, ByMail = false;  // the three characters of Msg
};

// Every recipient of the document, in document order (every child element of the root, so gaps
// in the numbering lose nobody). "" and "N" are the empty list. Raises plat::EConvertError when
// the text is not such a document.
std::vector<TRecipient> ParseRecipients(const std::string& document);

struct TNotice {
    std::string Kind;     // "mail" or "text"
    std::string To;       // the address or the mobile number
    std::string Name;     // the recipient's name (may be empty)
    std::string Subject;
    std::string Body;
    std::string Key;      // unique per job, run and recipient: names the dropped file
};

class TNoticeSender {
public:
    virtual ~TNoticeSender() = default;
    // Raises plat::Exception with the reason when the notice could not be handed on.
    virtual void Send(const TNotice& notice) = 0;
};

// Writes each notice as one file "<Key>.txt" into a folder (created when missing): header lines
// "To:", "Name:", "Subject:", a blank line, the body. The file appears complete or not at all.
class TFileDropSender : public TNoticeSender {
public:
    explicit TFileDropSender(std::string folder) : fFolder(std::move(folder)) {}
    void Send(const TNotice& notice) override;

private:
    std::string fFolder;
};

// Sends mail through an SMTP server (libcurl): url "smtp://host:25" or "smtps://host:465".
class TSmtpSender : public TNoticeSender {
public:
    TSmtpSender(std::string url, std::string from, std::string user, std::string password);
    void Send(const TNotice& notice) override;

private:
    std::string fUrl, fFrom, fUser, fPassword;
};

}  // namespace rcs

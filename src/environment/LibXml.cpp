#include "environment/LibXml.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

#include "environment/LibSys.h"
#include "platform/core/SysUtils.h"
#include "platform/widgets/Dialogs.h"
#include "platform/forms/WidgetSet.h"
#include "platform/system/CodePage.h"
#include "platform/system/Library.h"
#include "platform/system/SysInfo.h"

using namespace plat;

namespace qm {

namespace {

constexpr const char* kLibraryName = "CallWebService.dll";
constexpr const char* kTracePause = "跟踪测试中断!可在此时设置Dll之Modules。点\"OK\"继续。";
constexpr size_t kHeadChars = 100;

bool IsLeadByte(unsigned char c) { return (c & 0xC0) != 0x80; }

// Byte offset of character `index` (0-based) of a UTF-8 text; the text's size past its end.
size_t ByteOffsetOfChar(const std::string& text, size_t index) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsLeadByte(static_cast<unsigned char>(text[i]))) continue;
        if (chars == index) return i;
        ++chars;
    }
    return text.size();
}

// Number of characters before byte offset `offset` of a UTF-8 text.
size_t CharIndexOfByte(const std::string& text, size_t offset) {
    size_t chars = 0;
    for (size_t i = 0; i < offset && i < text.size(); ++i)
        if (IsLeadByte(static_cast<unsigned char>(text[i]))) ++chars;
    return chars;
}

// Inserts `what` before character `pos` (1-based) of `text`; positions before the first character
// insert at the start, positions past the end append.
void InsertAtChar(std::string& text, const std::string& what, long pos) {
    size_t index = pos < 1 ? 0 : static_cast<size_t>(pos - 1);
    text.insert(ByteOffsetOfChar(text, index), what);
}

std::string ReadWholeFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EInOutError("Cannot open file \"" + fileName + "\"", 2);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates a new, empty response file only this user may read, under the name of this moment
// (the next milliseconds' names when it is taken). Raises when none can be had.
std::string CreateResultFile() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const std::string name = WebServiceResultFileName();
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return name;
        }
        if (errno != EEXIST) throw EInOutError("Cannot create file \"" + name + "\"", errno);
        usleep(1000);
    }
    throw EInOutError("Cannot create a response file in " + GetTempFolder(), EEXIST);
}

}  // namespace

// ---- Header repair ----------------------------------------------------------------------------

std::string FixXMLHeader(const std::string& text) {
    // The head: the first characters, lower-cased, without CR LF pairs, trimmed. `origin[i]` is
    // the character index in `text` of the head's character i, so what is found in the head is
    // inserted where it stands in the text (a text may begin with blanks or line breaks).
    const std::string lowered = LowerCase(text.substr(0, ByteOffsetOfChar(text, kHeadChars)));
    std::vector<std::string> chars;
    std::vector<size_t> origin;
    for (size_t i = 0, index = 0; i < lowered.size(); ++index) {
        size_t next = i + 1;
        while (next < lowered.size() && !IsLeadByte(static_cast<unsigned char>(lowered[next]))) ++next;
        if (lowered.compare(i, 2, "\r\n") == 0) {
            i += 2;
            ++index;
            continue;
        }
        chars.push_back(lowered.substr(i, next - i));
        origin.push_back(index);
        i = next;
    }
    size_t first = 0, last = chars.size();
    while (first < last && static_cast<unsigned char>(chars[first][0]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(chars[last - 1][0]) <= ' ') --last;
    std::string head;
    for (size_t i = first; i < last; ++i) head += chars[i];
    // Character index in `text` of the head's character at byte offset `at`.
    auto textIndex = [&](size_t at) { return origin[first + CharIndexOfByte(head, at)]; };

    const bool hasDeclaration = head.rfind("<?xml", 0) == 0;
    const bool hasDocType = head.find("<!doctype") != std::string::npos;
    const bool hasEncoding = head.find("encoding=") != std::string::npos;

    if (!hasDeclaration) return std::string(XMLDeclarationGB2312) + (hasDocType ? "" : XMLDocTypeSC) + text;

    std::string result = text;
    const size_t close = head.find("?>");
    if (close == std::string::npos) return result;  // a declaration longer than the head: left alone
    const size_t question = textIndex(close), after = textIndex(close + 1) + 1;
    // The later position first, so the earlier insertion does not move it.
    if (!hasDocType) InsertAtChar(result, XMLDocTypeSC, static_cast<long>(after) + 1);
    if (!hasEncoding) InsertAtChar(result, XMLEncodingGB2312, static_cast<long>(question) + 1);
    return result;
}

// ---- Documents ----------------------------------------------------------------------------------

TXmlDocument NewXMLDocument() { return TXmlDocument(); }

TXmlDocument LoadXMLFromText(const std::string& text) {
    TXmlDocument doc = NewXMLDocument();
    doc.LoadXML(text);
    return doc;
}

TXmlDocument LoadXMLText(const std::string& text) { return LoadXMLFromText(FixXMLHeader(text)); }

TXmlNode FindChildElement(const TXmlNode& node, const std::string& name, bool create) {
    TXmlNode found = node.SelectSingleNode(name);
    if (found || !create) return found;
    TXmlNode parent = node;
    return parent.AppendChild(node.OwnerDocument().CreateElement(name));
}

std::string GetAttributeText(const TXmlNode& element, const std::string& name) {
    if (!element) return "";
    return element.GetAttribute(name);
}

void SetAttributeText(const TXmlNode& element, const std::string& name, const std::string& value) {
    TXmlNode target = element;
    target.SetAttribute(name, value);
}

// ---- Web service ------------------------------------------------------------------------------

std::string WebServiceResultFileName() {
    return GetTempFolder() + "~Velin_" + FormatDateTime("yyyymmddhhnnsszzz", Now()) + ".tmp";
}

bool IsInteractiveRun() {
    return WidgetSet().Name() != "headless";
}

std::string CallWebService(const std::string& address, const std::string& operation, const std::string& request) {
    // Kept loaded for the life of the process, as every later call needs it again.
    HMODULE library = LoadLibrary(kLibraryName);
    if (UpperCase(ParamStr(ParamCount())) == "T" && IsInteractiveRun()) ShowMessage(kTracePause);
    if (!library) return "";
    auto call = reinterpret_cast<TCallWebServiceFx>(GetProcAddress(library, "CallWebServiceFx"));
    if (!call) return "";
    auto lastError = reinterpret_cast<TCallWebServiceLastError>(GetProcAddress(library, "CallWebServiceLastError"));

    // The response file lies in a shared folder under a name others can guess: it is made here,
    // new and private, so nothing planted there (a link) is written through, and it goes whatever
    // happens.
    const std::string resultFile = CreateResultFile();
    struct Remove {
        const std::string& name;
        ~Remove() { DeleteFile(name); }
    } remove{resultFile};

    const int rc = call(address.c_str(), operation.c_str(), request.c_str(), resultFile.c_str());
    if (rc != 0) {
        const char* reason = lastError ? lastError() : nullptr;
        throw EWebServiceError(reason && *reason ? std::string(reason)
                                                 : "CallWebServiceFx failed with code " + std::to_string(rc));
    }
    std::string response = ReadWholeFile(resultFile);
    // The library writes UTF-8; a response in the old narrow code page is read as such.
    if (!IsValidUtf8(response)) response = CodePageToUtf8(response, 936);
    return response;
}

}  // namespace qm

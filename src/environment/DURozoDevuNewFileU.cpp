/*
 * Decides whether a local module needs a newer server copy and, if it does, fetches and unpacks
 * it. DownloadNewFile checks the registry switch first, then loads the library through a
 * TDURozoDevu that lives only for this one update. CompareFileToDown decides whether anything is
 * done; DownloadFile then writes the zip into the temporary folder and Unzip unpacks it into the
 * local file's folder, each step wrapped in WithRetry. After the switch check, every failure
 * becomes an exception that is caught at the end, logged and returned as error text.
 * UpdateFromDescription first pulls the stamp and folder out of a description with Field.
 */
#include "environment/DURozoDevuNewFileU.h"

#include "environment/KOLTAGeneratorU.h"
#include "environment/LibSys.h"
#include "platform/core/SysUtils.h"
#include "platform/widgets/Dialogs.h"
#include "platform/system/Registry.h"

using namespace plat;

namespace qm {

namespace {

constexpr const char* kLogPrefix = "DURozoDevuNewFileU";
constexpr const char* kProductKey = "PLQT";
// The whole transfer may take this many seconds before the library gives up.
constexpr const char* kTimeoutSeconds = "60";

// The part of `text` after `open` up to the next `close`; `found` tells whether `open` occurs.
// Without the closing text the part is empty.
std::string Between(const std::string& text, const std::string& open, const std::string& close, bool& found) {
    // Example: text "a<P>x/y</P>", open "<P>", close "</P>" gives at 1, from 4, to 7, and the
    // result "x/y".
    const size_t at = text.find(open);
    found = at != std::string::npos;
    if (!found) return "";
    const size_t from = at + open.size();
    const size_t to = text.find(close, from);
    return to == std::string::npos ? "" : text.substr(from, to - from);
}

// The tagged form is tried first. The assignment form is tried only when the opening tag is
// absent, so a tag that is present but unclosed gives "" with no fallback. "Path = 'a/b.dll'"
// gives "a/b.dll".
std::string Field(const std::string& description, const std::string& name) {
    bool found = false;
    std::string value = Between(description, "<" + name + ">", "</" + name + ">", found);
    if (!found) value = Between(description, name + " = '", "'", found);
    return value;
}

// The folder part of a name written with "\" or "/", the separator included.
std::string FolderPart(const std::string& name) {
    // "srv\mods\x.dll" gives "srv\mods\". A name with no separator gives "", which DownloadNewFile
    // turns into "./".
    const size_t at = name.find_last_of("\\/");
    return at == std::string::npos ? "" : name.substr(0, at + 1);
}

std::string NamePart(const std::string& name) {
    // With no separator, the whole name is returned.
    const size_t at = name.find_last_of("\\/");
    return at == std::string::npos ? name : name.substr(at + 1);
}

// A file on a network share: UNC names, and the POSIX "//" root that names one.
bool IsNetworkFile(const std::string& fileName) {
    // A double backslash anywhere in the name counts, not only at its start.
    return fileName.find("\\\\") != std::string::npos || fileName.rfind("//", 0) == 0;
}

class EUpdateFailed : public Exception {
public:
    using Exception::Exception;
};

// Repeats `attempt` while an interactive user answers Retry; raises with the last failure's text.
template <typename Attempt>
void WithRetry(Attempt attempt, const std::string& failureFormat, const std::string& localFile, bool interactive) {
    // A successful attempt returns at once. A non-interactive run raises after its first failure.
    // The reason is fresh on each round, so the raised text is always the latest failure's.
    for (;;) {
        std::string reason;
        if (attempt(reason)) return;
        const std::string text = Format(failureFormat, {localFile, reason});
        if (!interactive || MessageDlg(text, mtError, TMsgDlgButtons{mbAbort, mbRetry}) != mrRetry)
            throw EUpdateFailed(text);
    }
}

}  // namespace

// ---- The library wrapper ------------------------------------------------------------------------

TDURozoDevu::TDURozoDevu() {
    // When the load fails, every entry point stays nullptr. CompareFileToDown then raises, and
    // DownloadFile and Unzip report their "not found" text.
    Handle = LoadLibrary(DURozoDevuLibraryName);
    if (!Handle) return;
    DURozoDevuFileEx = reinterpret_cast<TDURozoDevuFileExFunc>(GetProcAddress(Handle, "DURozoDevuFileEx"));
    UnZipFilesOrDir = reinterpret_cast<TUnZipFilesOrDirFunc>(GetProcAddress(Handle, "UnZipFilesOrDir"));
    CompareFileToDownFx = reinterpret_cast<TCompareFileToDownFunc>(GetProcAddress(Handle, "CompareFileToDown"));
    // Stored untyped, since nothing here calls them.
    CompareFileToDownEx = GetProcAddress(Handle, "CompareFileToDownEx");
    NeedDownLoad = GetProcAddress(Handle, "NeedDownLoad");
    UnZipFilesList = GetProcAddress(Handle, "UnZipFilesList");
    UnZipFilesXML = GetProcAddress(Handle, "UnZipFilesXML");
    GetFileList = GetProcAddress(Handle, "GetFileList");
}

TDURozoDevu::~TDURozoDevu() {
    if (Handle) FreeLibrary(Handle);
}

bool TDURozoDevu::CompareFileToDown(const std::string& stamp, const std::string& localFile) {
    if (!CompareFileToDownFx) throw EDURozoDevuError("function DuRozoDevu.CompareFileToDown not found!");
    // Any non-zero result from the library means the download is needed.
    return CompareFileToDownFx(stamp.c_str(), localFile.c_str()) != 0;
}

bool TDURozoDevu::DownloadFile(const std::string& remoteZip, const std::string& localZip, std::string& error) {
    if (!DURozoDevuFileEx) {
        error = "function DuRozoDevu.DURozoDevuFile not found!";
        return false;
    }
    long long bytes = 0;
    int status = 0;
    char buffer[DURozoDevuErrorSize] = {0};
    // Arguments in the TDURozoDevuFileExFunc order: 0 retries, Context as the proxy, then no size
    // limit (0). The bytes and status it reports are not read afterwards.
    const int ok = DURozoDevuFileEx(0, Context.c_str(), kProductKey, kTimeoutSeconds, remoteZip.c_str(),
                                    localZip.c_str(), &bytes, buffer, &status, 0);
    // Forcing the last byte to NUL keeps the text terminated even when the library fills the whole
    // buffer.
    buffer[DURozoDevuErrorSize - 1] = '\0';
    error = ok ? "" : buffer;
    return ok != 0;
}

bool TDURozoDevu::Unzip(const std::string& zipFile, const std::string& folder, std::string& error) {
    if (!UnZipFilesOrDir) {
        error = "function DuRozoDevu.UnZipFilesOrDir not found!";
        return false;
    }
    int files = 0;
    char buffer[DURozoDevuErrorSize] = {0};
    const int ok = UnZipFilesOrDir(zipFile.c_str(), folder.c_str(), buffer, &files);
    // Same termination guard as the download; on success the error text is cleared.
    buffer[DURozoDevuErrorSize - 1] = '\0';
    error = ok ? "" : buffer;
    return ok != 0;
}

// ---- Updating -----------------------------------------------------------------------------------

bool UpdatingEnabled() {
    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    // A missing key is logged and counts as updating switched off.
    if (!registry.OpenKeyReadOnly(UpgraderRegistryPath)) {
        WriteLocalLog(kLogPrefix, "Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH", "D");
        return false;
    }
    // Trim lets " 1 " count as on; any other value is off.
    return Trim(registry.ReadString(UpgraderSwitchName)) == "1";
}

std::string DescriptionStamp(const std::string& description) { return Field(description, "Modify"); }

std::string DescriptionFolder(const std::string& description) { return FolderPart(Field(description, "Path")); }

bool UpdateFromDescription(const std::string& description, const std::string& localFile, std::string& error,
                           bool interactive) {
    return DownloadNewFile(DescriptionStamp(description), DescriptionFolder(description), localFile, interactive,
                           error);
}

bool DownloadNewFile(const std::string& stamp, const std::string& serverFolder, const std::string& localFile,
                     bool interactive, std::string& error) {
    try {
        // With updating off, the local file is reported as current.
        if (!UpdatingEnabled()) return true;
    } catch (const std::exception& e) {
        // A registry that cannot be read switches updating off, as a missing key does.
        WriteLocalLog(kLogPrefix, e.what(), "D");
        return true;
    }
    try {
        TDURozoDevu library;
        // When no download is needed, the function returns true and does not touch `error`.
        if (!library.CompareFileToDown(stamp, localFile)) return true;
        if (IsNetworkFile(localFile)) throw EUpdateFailed(Format("Net File can't update![%s]", {localFile}));

        const std::string name = NamePart(localFile);
        std::string folder = Trim(serverFolder);
        // A trailing "/" is added only when there is none, so "srv/mods" and "x.dll" give
        // "srv/mods/x.dll"; an empty folder leaves just the name.
        if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
        // The publishing side matches names ignoring case.
        const std::string remote = LowerCase(folder + name);
        // For "x.dll", the zip is stored as the temporary folder followed by "x.dll.zip".
        const std::string localZip = GetTempFolder() + name + ".zip";

        // The download must succeed before the unpack runs; the remote name is the lowered path
        // with ".zip" appended.
        WithRetry([&](std::string& reason) { return library.DownloadFile(remote + ".zip", localZip, reason); },
                  "DownLoad new file[%s] failed. %s", localFile, interactive);
        const std::string destination = FolderPart(localFile).empty() ? "./" : FolderPart(localFile);
        WithRetry([&](std::string& reason) { return library.Unzip(localZip, destination, reason); },
                  "Unzip new file[%s] failed. %s", localFile, interactive);
        error.clear();
        return true;
    } catch (const std::exception& e) {
        // Covers the network-file case, a missing CompareFileToDown and a refused Retry alike.
        error = e.what();
        WriteLocalLog(kLogPrefix, error, "D");
        return false;
    }
}

}  // namespace qm

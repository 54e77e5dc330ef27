#pragma once
// Bringing a server work module up to date before it is loaded: the server describes its copy
// (stamp and path), and when that copy is newer than the local file, its zipped copy is downloaded
// and unpacked over the local folder through the outside library "DURozoDevu.dll"
// (src/client/durozodevu, docs/downloads.md).
//
// Updating is switched on by the registry value HKEY_LOCAL_MACHINE\Software\PLQT\Quillon
// "GoAhead" = "1"; anything else leaves every local file as it is.
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/system/Library.h"

namespace qm {

inline constexpr const char* UpgraderRegistryPath = "Software\\PLQT\\Quillon";
inline constexpr const char* UpgraderSwitchName = "GoAhead";
inline constexpr const char* DURozoDevuLibraryName = "DURozoDevu.dll";
// The size of the error buffers handed to the library (it writes at most this many bytes,
// the terminating NUL included).
inline constexpr int DURozoDevuErrorSize = 256;

// Entry points of the download library (C linkage, UTF-8 NUL-terminated texts).
// "CompareFileToDown": non-zero when the local file is missing or older than the stamp.
using TCompareFileToDownFunc = int (*)(const char* stamp, const char* localFile);
// "DURozoDevuFileEx": retries, proxy, product key, time-out in seconds (text), remote URL or path,
// local file name, out bytes stored, error buffer (DURozoDevuErrorSize), out transfer status,
// size limit in megabytes (0 = none). Non-zero once the file is stored under the local name.
using TDURozoDevuFileExFunc = int (*)(int retries, const char* proxy, const char* product, const char* timeout,
                                      const char* remote, const char* localFile, long long* bytesStored,
                                      char* error, int* status, int limitMegabytes);
// "UnZipFilesOrDir": zip file, destination folder, error buffer (DURozoDevuErrorSize), out number
// of files written. Non-zero once every entry is in place.
using TUnZipFilesOrDirFunc = int (*)(const char* zipFile, const char* folder, char* error, int* filesWritten);

// A wrapper entry point was missing ("function DuRozoDevu.CompareFileToDown not found!").
class EDURozoDevuError : public plat::Exception {
public:
    using plat::Exception::Exception;
    const char* ClassName() const override { return "EDURozoDevuError"; }
};

// The download library, loaded for one update and released with the wrapper. A failed load
// leaves every entry point missing.
class TDURozoDevu {
public:
    TDURozoDevu();
    ~TDURozoDevu();
    TDURozoDevu(const TDURozoDevu&) = delete;
    TDURozoDevu& operator=(const TDURozoDevu&) = delete;

    // True when a download is needed. Raises EDURozoDevuError when the entry point is missing.
    bool CompareFileToDown(const std::string& stamp, const std::string& localFile);
    // Downloads the zipped file; false with the library's reason (or the "not found" text).
    bool DownloadFile(const std::string& remoteZip, const std::string& localZip, std::string& error);
    // Unpacks the zip file into the folder; false with the library's reason (or "not found").
    bool Unzip(const std::string& zipFile, const std::string& folder, std::string& error);

    plat::HMODULE Handle = nullptr;
    TDURozoDevuFileExFunc DURozoDevuFileEx = nullptr;
    TUnZipFilesOrDirFunc UnZipFilesOrDir = nullptr;
    TCompareFileToDownFunc CompareFileToDownFx = nullptr;
    // Looked up for completeness; the update uses only the three above.
    void* CompareFileToDownEx = nullptr;
    void* NeedDownLoad = nullptr;
    void* UnZipFilesList = nullptr;
    void* UnZipFilesXML = nullptr;
    void* GetFileList = nullptr;
    // Passed as the second argument of every download (the proxy; "" = the system's default).
    std::string Context;
};

// True when the registry switch enables updating.
bool UpdatingEnabled();

// Parses a file description (tagged "<Modify>..</Modify><Path>..</Path>" or assignment form
// "Modify = '..'", "Path = '..'") and calls DownloadNewFile with the stamp, the folder part of the
// path (up to and including the last "\" or "/"), the local file and the flag.
bool UpdateFromDescription(const std::string& description, const std::string& localFile, std::string& error,
                           bool interactive);

// Brings localFile up to date from serverFolder: true when it is current, was updated, or
// updating is off; false with the error text (also logged) otherwise. Interactive runs offer
// Abort/Retry after a failed download or unpack. Never raises.
bool DownloadNewFile(const std::string& stamp, const std::string& serverFolder, const std::string& localFile,
                     bool interactive, std::string& error);

// The two parts of a description, as UpdateFromDescription reads them.
std::string DescriptionStamp(const std::string& description);
std::string DescriptionFolder(const std::string& description);

}  // namespace qm

/*
 * Builds a TServerSettings from an installation folder by normalising the path, checking that the
 * folder exists and, when asked, that it holds OrreryS.ini. It then reads each setting from the
 * ini file with a default, clamping every numeric one into a fixed range. Any database type other
 * than SQLITE is replaced by the embedded SQLite store, and a note is queued for later logging.
 * FromRegistry only finds the folder and hands it to FromInstallation. Reading also creates the
 * Data folder.
 */
#include "server/ServerSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/system/IniFiles.h"
#include "platform/system/Registry.h"

using namespace plat;

namespace rcs {

namespace {

// Backslashes become '/' so checks on '/' (the trailing separator, an absolute store name) work on
// Windows-style input too.
std::string Normalise(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// False when stat fails (missing path, no access) as well as for non-directories.
bool IsDirectory(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Expects low <= high; e.g. Clamp(0, 1, 86400) gives 1 and Clamp(100000, 1, 86400) gives 86400.
int Clamp(int value, int low, int high) { return std::max(low, std::min(high, value)); }

}  // namespace

TServerSettings TServerSettings::FromInstallation(const std::string& dir, bool requireConfig) {
    TServerSettings s;
    std::string folder = Normalise(Trim(dir));
    if (folder.empty() || !IsDirectory(folder))
        throw EInOutError("the installation folder \"" + dir + "\" does not exist; give the folder that holds OrreryS.ini",
                          ENOENT);
    // Every later path is folder plus a name, so "/opt/orr" becomes "/opt/orr/".
    if (folder.back() != '/') folder += '/';
    s.InstallDir = folder;
    s.ConfigFile = folder + "OrreryS.ini";
    struct stat st{};
    if (requireConfig && (::stat(s.ConfigFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
        throw EInOutError("the folder \"" + dir + "\" has no OrreryS.ini; give the server installation's folder " +
                              "(the one holding OrreryS.ini, Data/ and Log/)",
                          ENOENT);

    TMemIniFile ini(s.ConfigFile);
    s.DBType = UpperCase(Trim(ini.ReadString("DBE Setting", "MainDBType", "MSSQL")));
    std::string name = Normalise(Trim(ini.ReadString("DBE Setting", "MainDBName", "")));
    const std::string dataDir = folder + "Data/";
    // MainDBName is dropped too, so an unsupported type always ends at Data/ReportCounterS.db.
    if (s.DBType != "SQLITE") {
        s.Notes.push_back("database type \"" + s.DBType +
                          "\" is not offered by this server; using the embedded SQLite store " + dataDir +
                          "ReportCounterS.db");
        name.clear();
    }
    if (name.empty()) name = "ReportCounterS.db";
    // A leading '/' marks an absolute name; "sub/x.db" becomes "<folder>Data/sub/x.db".
    s.StoreFile = name[0] == '/' ? name : dataDir + name;
    // Data/ is created even when the store file is absolute. EEXIST covers another process
    // creating it between the check and mkdir.
    if (!IsDirectory(dataDir) && ::mkdir(dataDir.c_str(), 0775) != 0 && errno != EEXIST)
        throw EInOutError("cannot create the data folder " + dataDir + ": " + std::strerror(errno), errno);

    // Checked before narrowing to uint16_t, so 70000 raises instead of wrapping to 4464.
    const int port = ini.ReadInteger("DBPasswordCtrl", "ServerPort", 211);
    if (port < 0 || port > 65535)
        throw EConvertError("ServerPort " + std::to_string(port) + " in " + s.ConfigFile +
                            " is not a port number (0 to 65535)");
    s.Port = static_cast<uint16_t>(port);
    s.Secret = ini.ReadString("ReportCounterS", "SharedSecret", "");
    s.IdleTimeoutSec = Clamp(ini.ReadInteger("ReportCounterS", "IdleTimeout", 600), 1, 86400);
    s.ReadTimeoutSec = Clamp(ini.ReadInteger("ReportCounterS", "ReadTimeout", 30), 1, 3600);
    s.BusyTimeoutMs = Clamp(ini.ReadInteger("ReportCounterS", "BusyTimeoutMs", 10000), 0, 600000);
    // Clamped in KB before scaling: 16384 gives 16 MiB, and the top, 1048576 KB, gives 2^30 bytes,
    // within uint32_t.
    s.MaxFrame = static_cast<uint32_t>(Clamp(ini.ReadInteger("ReportCounterS", "MaxFrameKB", 16384), 64, 1024 * 1024)) * 1024u;
    s.MaxConnections = Clamp(ini.ReadInteger("ReportCounterS", "MaxConnections", 256), 1, 10000);
    s.HandshakeTimeoutSec = Clamp(ini.ReadInteger("ReportCounterS", "HandshakeTimeout", 5), 1, 600);
    s.MaxHandshakesPerAddress = Clamp(ini.ReadInteger("ReportCounterS", "MaxHandshakesPerAddress", 32), 1, 10000);
    s.MaxCallMemoryMB = Clamp(ini.ReadInteger("ReportCounterS", "MaxCallMemoryMB", 64), 1, 65536);
    // Its lower bound is the per-call limit read just above, e.g. MaxCallMemoryMB 128 with
    // MaxMemoryMB 64 gives 128.
    s.MaxMemoryMB = Clamp(ini.ReadInteger("ReportCounterS", "MaxMemoryMB", 512), s.MaxCallMemoryMB, 1 << 20);
    s.Workers = Clamp(ini.ReadInteger("Scheduler", "Workers", 2), 0, 64);  // 0: this server runs no jobs
    s.JobTimeoutSec = Clamp(ini.ReadInteger("Scheduler", "JobTimeout", 3600), 1, 7 * 86400);
    s.LeaseSec = Clamp(ini.ReadInteger("Scheduler", "Lease", 60), 3, 3600);
    s.PollMs = Clamp(ini.ReadInteger("Scheduler", "PollMs", 1000), 10, 60000);
    // Only "N" in any case turns it off; empty or other values keep it on.
    s.InProcessScheduler = UpperCase(Trim(ini.ReadString("Scheduler", "InProcess", "Y"))) != "N";
    s.MailSender = LowerCase(Trim(ini.ReadString("Notify", "MailSender", "file")));
    // Any value but "smtp", such as "SMTP2" or "", falls back to "file".
    if (s.MailSender != "smtp") s.MailSender = "file";
    s.SmtpUrl = Trim(ini.ReadString("Notify", "SmtpUrl", ""));
    s.SmtpFrom = Trim(ini.ReadString("Notify", "SmtpFrom", ""));
    s.SmtpUser = Trim(ini.ReadString("Notify", "SmtpUser", ""));
    s.SmtpPasswordFile = Trim(ini.ReadString("Notify", "SmtpPasswordFile", ""));
    const std::string language = Trim(ini.ReadString("Notify", "Language", "ENG"));
    s.NotifyLanguage = UpperCase(language);
    // The untouched text is kept for the note, the upper-cased one for the check.
    if (s.NotifyLanguage != "CHS" && s.NotifyLanguage != "CHT" && s.NotifyLanguage != "ENG") {
        s.Notes.push_back("[Notify] Language=" + language + " is none of CHS, CHT, ENG: messages about jobs are in English");
        s.NotifyLanguage = "ENG";
    }
    return s;
}

TServerSettings TServerSettings::FromRegistry() {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    std::string folder;
    // If the key cannot be opened, folder stays empty and the throw below applies.
    if (reg.OpenKeyReadOnly("\\Software\\QMB\\Orrery")) {
        folder = Trim(reg.ReadString("ServerPath"));
        if (folder.empty()) folder = Trim(reg.ReadString("ClientPath"));
        reg.CloseKey();
    }
    if (folder.empty())
        throw EInOutError("no installation folder is configured: the registry key Software\\QMB\\Orrery has neither "
                          "ServerPath nor ClientPath",
                          ENOENT);
    // requireConfig stays false, so a folder without OrreryS.ini gives defaults.
    return FromInstallation(folder);
}

}  // namespace rcs

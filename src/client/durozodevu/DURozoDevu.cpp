/*
 * Exports C functions that keep local files in step with remote ones. They decide from a
 * modification stamp whether a file needs fetching and download it with libcurl into a temporary
 * file renamed over the target. They also unpack zip archives with libzip and list archive entries
 * or a file's stamp into caller buffers. Downloads go through RemoteUrl and Fetch, repeated by
 * DURozoDevuFileEx while failures are transient. Unpacking checks every entry, writes into a
 * staging folder, prepares the destination folders and then renames the files. Reasons go to
 * caller buffers through Put.
 */
#include "client/durozodevu/DURozoDevu.h"
#include "client/callwebservice/XmlText.h"

#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The size assumed for every caller-supplied reason buffer, terminator included.
constexpr size_t kErrorSize = 256;
constexpr long kDefaultTimeout = 60;
constexpr long kConnectTimeout = 15;

std::string Text(const char* s) { return s ? s : ""; }

// Copies `text` into a buffer of `size` bytes, cut on a UTF-8 character boundary.
void Put(char* buffer, size_t size, const std::string& text) {
    // With size 256 at most 255 bytes are copied. If byte 255 of the text is a UTF-8 continuation
    // byte, n steps back to the start of that character, so no partial character is left before
    // the terminator.
    if (!buffer || size == 0) return;
    size_t n = std::min(text.size(), size - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// ---- Stamps -------------------------------------------------------------------------------------

// Seconds since the epoch of a stamp's local time; false when its digits are no time.
bool ReadStamp(const std::string& stamp, time_t& when) {
    // Non-digits are ignored, so compact 14-digit stamps and forms with dashes, blanks and colons
    // are read alike. Eight digits mean midnight of that day, and twelve digits get zero seconds.
    std::string digits;
    for (char c : stamp)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    if (digits.size() == 8) digits += "000000";
    if (digits.size() == 12) digits += "00";
    if (digits.size() != 14) return false;
    auto part = [&](size_t at, size_t n) { return std::stoi(digits.substr(at, n)); };
    std::tm tm{};
    tm.tm_year = part(0, 4) - 1900;
    tm.tm_mon = part(4, 2) - 1;
    tm.tm_mday = part(6, 2);
    tm.tm_hour = part(8, 2);
    tm.tm_min = part(10, 2);
    tm.tm_sec = part(12, 2);
    // -1 lets mktime decide whether daylight saving time applies to that local time.
    tm.tm_isdst = -1;
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 60)
        return false;
    when = std::mktime(&tm);
    return when != static_cast<time_t>(-1);
}

std::string FormatLocal(time_t when, const char* format) {
    std::tm tm{};
    localtime_r(&when, &tm);
    char out[32];
    std::strftime(out, sizeof out, format, &tm);
    return out;
}

// Answers 1 when the file must be fetched: it is missing, or it was modified strictly before the
// stamp. Otherwise it answers 0. An existing file with an unreadable stamp also answers 0, so a
// bad stamp never forces a download.
int Compare(const std::string& stamp, const std::string& localFile, std::string& reason) {
    struct stat st {};
    if (localFile.empty() || stat(localFile.c_str(), &st) != 0) {
        reason = "missing";
        return 1;
    }
    time_t when = 0;
    if (!ReadStamp(stamp, when)) {
        reason = "stamp unreadable";
        return 0;
    }
    const bool older = st.st_mtime < when;
    reason = older ? "older" : "current";
    return older ? 1 : 0;
}

// ---- Names --------------------------------------------------------------------------------------

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    // Only the text is lowered, so the prefix must already be lowercase, as every caller passes
    // it.
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Only a percent sign followed by two hex digits is decoded. %20 becomes a blank, while a
        // lone % or %zz stays as written.
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The existing file that `path` names, each component found ignoring case when the exact one is
// missing; `path` itself when nothing matches.
std::string ResolveIgnoringCase(const std::string& path) {
    std::error_code ec;
    // An exact match skips the folder scans.
    if (fs::exists(path, ec)) return path;
    fs::path resolved = "/";
    // Components are matched one folder at a time from the root. When several names differ only by
    // case, the first one the folder listing yields is taken.
    for (const fs::path& part : fs::path(path).relative_path()) {
        fs::path exact = resolved / part;
        if (fs::exists(exact, ec)) {
            resolved = exact;
            continue;
        }
        bool found = false;
        for (const auto& entry : fs::directory_iterator(resolved, ec)) {
            const std::string name = entry.path().filename().string();
            if (strcasecmp(name.c_str(), part.string().c_str()) == 0) {
                resolved = entry.path();
                found = true;
                break;
            }
        }
        // One unmatched component gives back the original text, so the later fetch fails with the
        // name the caller gave.
        if (!found) return path;
    }
    return resolved.string();
}

std::string FileUrl(const std::string& path) {
    std::string url = "file://";
    for (unsigned char c : path) {
        // Letters, digits and /-._~ stay. Every other byte, each byte of a UTF-8 sequence
        // included, becomes %XX, so a blank becomes %20.
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            url += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            url += hex;
        }
    }
    return url;
}

// The URL libcurl is given for `remote`; false with a reason for what is not fetched.
bool RemoteUrl(std::string remote, std::string& url, bool& isFile, std::string& reason) {
    // Backslashes become slashes first, so a \\server\share name turns into //server/share and is
    // refused as a network name below.
    for (char& c : remote)
        if (c == '\\') c = '/';
    isFile = false;
    if (StartsWithNoCase(remote, "http://") || StartsWithNoCase(remote, "https://")) {
        url = remote;
        return true;
    }
    std::string path;
    if (StartsWithNoCase(remote, "file://")) {
        path = remote.substr(7);
        // file://host/path: only the local machine is read.
        if (!path.empty() && path[0] != '/') {
            const size_t slash = path.find('/');
            const std::string host = path.substr(0, slash);
            if (strcasecmp(host.c_str(), "localhost") != 0) {
                reason = "Network file not supported: " + remote;
                return false;
            }
            path = slash == std::string::npos ? "/" : path.substr(slash);
        }
        path = Unescape(path);
    } else if (StartsWithNoCase(remote, "file:")) {
        // file:/x, with no slashes doubled after the colon, is read as the local path /x.
        path = Unescape(remote.substr(5));
    } else if (remote.find("://") != std::string::npos) {
        // Any other scheme is refused, so only http, https and local files are fetched.
        reason = "Unsupported address: " + remote;
        return false;
    } else {
        path = remote;
    }
    if (path.rfind("//", 0) == 0) {
        reason = "Network file not supported: " + remote;
        return false;
    }
    if (path.empty() || path[0] != '/') {
        reason = "Not an absolute file name: " + remote;
        return false;
    }
    // isFile tells Fetch to ignore the response code, which has no HTTP meaning for a file
    // transfer.
    isFile = true;
    url = FileUrl(ResolveIgnoringCase(path));
    return true;
}

// ---- Download -----------------------------------------------------------------------------------

struct Sink {
    // fd is the temporary file being filled; a limit of 0 means no size limit.
    int fd = -1;
    long long written = 0;
    long long limit = 0;
    // These flags record why Store stopped the transfer, since libcurl then reports only a generic
    // write error.
    bool overLimit = false;
    bool writeFailed = false;
};

size_t Store(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // The limit is checked before writing, so a chunk that would cross it is not written at all.
    if (sink->limit > 0 && sink->written + static_cast<long long>(n) > sink->limit) {
        sink->overLimit = true;
        return 0;
    }
    size_t done = 0;
    while (done < n) {
        const ssize_t w = write(sink->fd, data + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            sink->writeFailed = true;
            return 0;
        }
        done += static_cast<size_t>(w);
    }
    sink->written += static_cast<long long>(n);
    return n;
}

std::once_flag curlInit;

// transient marks a failure worth retrying. status is the HTTP code, set to 0 for file transfers.
struct Attempt {
    bool ok = false;
    bool transient = false;
    long status = 0;
    long long bytes = 0;
    std::string reason;
};

Attempt Fetch(const std::string& url, bool isFile, const std::string& proxy, const std::string& agent, long timeout,
              long long limit, const std::string& localFile) {
    Attempt result;
    // The temporary file sits next to the target, so the final rename stays inside one file system
    // and replaces the target in one step.
    const std::string pattern = localFile + ".part-XXXXXX";
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    Sink sink;
    sink.limit = limit;
    sink.fd = mkstemp(tempName.data());
    if (sink.fd < 0) {
        result.reason = "Cannot write " + localFile + ": " + std::strerror(errno);
        return result;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        close(sink.fd);
        unlink(tempName.data());
        result.reason = "Cannot start the transfer";
        return result;
    }
    char curlError[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Only http, https and file are fetched. Redirects may lead only to http or https, at most
    // five times.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    if (!proxy.empty()) curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
    // The connect timeout never exceeds the total one: a total of 10 seconds gives 10, a total of
    // 60 gives 15.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(timeout, kConnectTimeout));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Store);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    // This refuses transfers whose size is announced in advance; Store catches bodies whose size
    // is not known beforehand.
    if (limit > 0) curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_cleanup(curl);
    if (isFile) result.status = 0;

    bool stored = false;
    // The sink flags are tested before rc, because Store's zero return comes back from libcurl as
    // a write error that would hide the real reason.
    if (sink.overLimit || rc == CURLE_FILESIZE_EXCEEDED) {
        result.reason = "File larger than " + std::to_string(limit / (1024 * 1024)) + " MB: " + url;
    } else if (sink.writeFailed) {
        result.reason = "Cannot write " + localFile + ": " + std::strerror(errno);
    } else if (rc != CURLE_OK) {
        result.reason = *curlError ? curlError : curl_easy_strerror(rc);
        // Connection, timeout, send and receive failures, empty replies and cut-off transfers
        // count as transient. Every other error fails at once.
        result.transient = rc == CURLE_COULDNT_CONNECT || rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_RECV_ERROR ||
                           rc == CURLE_SEND_ERROR || rc == CURLE_GOT_NOTHING || rc == CURLE_PARTIAL_FILE;
    } else if (!isFile && (result.status < 200 || result.status >= 300)) {
        result.reason = "HTTP status " + std::to_string(result.status) + ": " + url;
        // Server errors of 500 and above are retried; other statuses, such as 404, are not.
        result.transient = result.status >= 500;
    } else {
        // The data reaches the disk before the rename, so the target is never replaced by a file
        // whose contents are still only cached.
        stored = fsync(sink.fd) == 0;
        if (!stored) result.reason = "Cannot write " + localFile + ": " + std::strerror(errno);
    }
    if (close(sink.fd) != 0 && stored) {
        stored = false;
        result.reason = "Cannot write " + localFile + ": " + std::strerror(errno);
    }
    // rename replaces whatever the name held (a link included) without following it.
    if (stored && rename(tempName.data(), localFile.c_str()) != 0) {
        stored = false;
        result.reason = "Cannot store " + localFile + ": " + std::strerror(errno);
    }
    // Every failing path removes the temporary file; on success it has become the target.
    if (!stored) {
        unlink(tempName.data());
        return result;
    }
    result.ok = true;
    result.bytes = sink.written;
    return result;
}

// ---- Archives -----------------------------------------------------------------------------------

// The entry's name as relative path components; false when it would leave the destination.
bool SafeParts(const std::string& name, std::vector<std::string>& parts) {
    // "a/./b//c.txt" gives a, b and c.txt, while "a/../b", "/x" and "C:x" are refused. Both slash
    // kinds separate parts.
    parts.clear();
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive name
    std::string part;
    auto flush = [&]() {
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.push_back(part);
        part.clear();
        return true;
    };
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!flush()) return false;
        } else {
            part += c;
        }
    }
    return flush();
}

bool IsLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return false;
    // For archives made on Unix, the upper 16 bits of the external attributes hold the file mode.
    // Entries from other systems are never taken as links.
    return opsys == ZIP_OPSYS_UNIX && S_ISLNK((attributes >> 16) & 0xFFFF);
}

mode_t FileMode(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // Any stored execute bit gives 0755 and everything else 0644, so other stored mode bits are
    // not copied.
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX &&
        ((attributes >> 16) & 0111))
        return 0755;
    return 0644;
}

std::string ZipError(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

zip_t* OpenArchive(const std::string& zipFile, std::string& reason) {
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency on open, so a damaged archive is
    // refused before any entry is read.
    zip_t* archive = zip_open(zipFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        reason = "Cannot open " + zipFile + ": " + zip_error_strerror(&error);
        zip_error_fini(&error);
    }
    return archive;
}

bool WriteEntry(zip_t* archive, zip_uint64_t index, const fs::path& target, std::string& reason) {
    zip_file_t* in = zip_fopen_index(archive, index, 0);
    if (!in) {
        reason = "Cannot read " + std::string(zip_get_name(archive, index, 0)) + ": " + ZipError(archive);
        return false;
    }
    // O_EXCL makes a second entry with the same name fail instead of overwriting the first in the
    // fresh staging folder.
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, FileMode(archive, index));
    if (fd < 0) {
        zip_fclose(in);
        reason = "Cannot write " + target.string() + ": " + std::strerror(errno);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer, sizeof buffer);
        if (n < 0) {
            reason = "Cannot read " + std::string(zip_get_name(archive, index, 0)) + ": " +
                     zip_error_strerror(zip_file_get_error(in));
            ok = false;
            break;
        }
        if (n == 0) break;
        // A short write counts as failure and is not continued.
        if (write(fd, buffer, static_cast<size_t>(n)) != n) {
            reason = "Cannot write " + target.string() + ": " + std::strerror(errno);
            ok = false;
            break;
        }
    }
    zip_fclose(in);
    if (close(fd) != 0 && ok) {
        reason = "Cannot write " + target.string() + ": " + std::strerror(errno);
        ok = false;
    }
    return ok;
}

// A folder below the destination that is a link would carry the files elsewhere.
bool PrepareFolder(const fs::path& destination, const std::vector<std::string>& parts, std::string& reason) {
    fs::path at = destination;
    // Only the folders leading to the last part are checked; the last part itself is the file.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        at /= parts[i];
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(at, ec);
        if (fs::is_symlink(st)) {
            reason = "Folder " + at.string() + " is a link; nothing unpacked";
            return false;
        }
        // create_directory answers false without an error when the folder already exists, so only
        // a real error fails here.
        if (!fs::exists(st) && !fs::create_directory(at, ec) && ec) {
            reason = "Cannot create " + at.string() + ": " + ec.message();
            return false;
        }
        if (fs::exists(st) && !fs::is_directory(st)) {
            reason = at.string() + " is no folder";
            return false;
        }
    }
    return true;
}

int Unpack(const std::string& zipFile, const std::string& folder, std::string& reason, int& filesWritten) {
    filesWritten = 0;
    if (folder.empty()) {
        reason = "No destination folder";
        return 0;
    }
    std::error_code ec;
    const fs::path destination = fs::path(folder);
    // Errors are left to the check below, which fails when no folder exists afterwards.
    fs::create_directories(destination, ec);
    if (!fs::is_directory(destination, ec)) {
        reason = "Cannot create " + folder;
        return 0;
    }
    zip_t* archive = OpenArchive(zipFile, reason);
    if (!archive) return 0;

    // Every entry is checked before anything is written.
    struct Entry {
        zip_uint64_t index;
        std::vector<std::string> parts;
        bool isFolder;
    };
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        const std::string name = Text(raw);
        // A name ending in a slash or backslash marks a folder entry.
        Entry entry{static_cast<zip_uint64_t>(i), {}, !name.empty() && (name.back() == '/' || name.back() == '\\')};
        if (!SafeParts(name, entry.parts)) {
            reason = "Entry \"" + name + "\" leaves the destination folder; nothing unpacked";
            zip_discard(archive);
            return 0;
        }
        if (IsLink(archive, entry.index)) {
            reason = "Entry \"" + name + "\" is a link; nothing unpacked";
            zip_discard(archive);
            return 0;
        }
        // Names that reduce to nothing, such as "./", are checked but not unpacked.
        if (!entry.parts.empty()) entries.push_back(std::move(entry));
    }

    // The staging folder is made inside the destination, so the final renames stay on one file
    // system. Nothing at the destination itself is written before the last phase.
    std::string pattern = (destination / ".unzip-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        reason = "Cannot unpack into " + folder + ": " + std::strerror(errno);
        zip_discard(archive);
        return 0;
    }
    const fs::path staging = pattern;
    bool ok = true;
    std::vector<const Entry*> files;
    for (const Entry& entry : entries) {
        fs::path target = staging;
        for (const std::string& part : entry.parts) target /= part;
        // Folder entries are only created in staging; their real folders are made by PrepareFolder
        // below.
        if (entry.isFolder) {
            fs::create_directories(target, ec);
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        if (!WriteEntry(archive, entry.index, target, reason)) {
            ok = false;
            break;
        }
        files.push_back(&entry);
    }
    zip_discard(archive);

    // Everything is unpacked: check every place first, then move the files into it.
    for (const Entry& entry : entries) {
        if (!ok) break;
        std::vector<std::string> parts = entry.parts;
        // For a folder entry a/b/ the parts become a, b and "". PrepareFolder skips the last part,
        // so it checks and creates both a and a/b.
        if (entry.isFolder) parts.push_back("");  // the folder itself is made too
        fs::path to = destination;
        for (const std::string& part : entry.parts) to /= part;
        if (!PrepareFolder(destination, parts, reason)) {
            ok = false;
        } else if (!entry.isFolder && fs::is_directory(fs::symlink_status(to, ec))) {
            reason = to.string() + " is a folder; nothing unpacked";
            ok = false;
        }
    }
    // Files are moved in archive order, each rename replacing an existing file. If one rename
    // fails, the files already moved stay, and filesWritten counts them.
    for (size_t i = 0; ok && i < files.size(); ++i) {
        fs::path from = staging, to = destination;
        for (const std::string& part : files[i]->parts) from /= part, to /= part;
        if (rename(from.c_str(), to.c_str()) != 0) {
            reason = "Cannot replace " + to.string() + ": " + std::strerror(errno);
            ok = false;
        } else {
            ++filesWritten;
        }
    }
    // The staging folder goes on every path after the entries passed their checks, along with any
    // files not moved out of it.
    fs::remove_all(staging, ec);
    return ok ? 1 : 0;
}

// The archive's entries through `line`; -1 when it cannot be read or the text does not fit.
template <typename Line>
int ListArchive(const char* zipFile, char* buffer, int size, const std::string& head, const std::string& tail,
                Line line) {
    std::string reason;
    zip_t* archive = OpenArchive(Text(zipFile), reason);
    if (!archive) return -1;
    std::string text = head;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
            zip_discard(archive);
            return -1;
        }
        text += line(st);
    }
    zip_discard(archive);
    text += tail;
    // The text must fit with its terminator. A null or too small buffer gives -1 rather than a cut
    // list.
    if (!buffer || size <= 0 || text.size() >= static_cast<size_t>(size)) return -1;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    // An empty archive answers 0, with an empty text or an empty Files element.
    return static_cast<int>(count);
}

}  // namespace

extern "C" {

DUROZODEVU_API int CompareFileToDown(const char* stamp, const char* localFile) {
    std::string reason;
    return Compare(Text(stamp), Text(localFile), reason);
}

DUROZODEVU_API int CompareFileToDownEx(const char* stamp, const char* localFile, char* reason) {
    std::string why;
    const int result = Compare(Text(stamp), Text(localFile), why);
    Put(reason, kErrorSize, why);
    return result;
}

DUROZODEVU_API int NeedDownLoad(const char* description, const char* localFile) {
    const std::string text = Text(description);
    std::string stamp;
    // The element form is looked for first, then the Modify = '...' form. Without either, the
    // empty stamp makes an existing file count as current and a missing one as needed.
    size_t at = text.find("<Modify>");
    if (at != std::string::npos) {
        const size_t end = text.find("</Modify>", at + 8);
        if (end != std::string::npos) stamp = text.substr(at + 8, end - at - 8);
    } else if ((at = text.find("Modify = '")) != std::string::npos) {
        const size_t end = text.find('\'', at + 10);
        if (end != std::string::npos) stamp = text.substr(at + 10, end - at - 10);
    }
    return CompareFileToDown(stamp.c_str(), localFile);
}

DUROZODEVU_API int DURozoDevuFileEx(int retries, const char* proxy, const char* product, const char* timeout,
                                    const char* remote, const char* localFile, long long* bytesStored, char* error,
                                    int* status, int limitMegabytes) {
    if (bytesStored) *bytesStored = 0;
    if (status) *status = 0;
    Put(error, kErrorSize, "");
    try {
        const std::string local = Text(localFile);
        if (local.empty()) {
            Put(error, kErrorSize, "No local file name");
            return 0;
        }
        std::string url, reason;
        bool isFile = false;
        if (!RemoteUrl(Text(remote), url, isFile, reason)) {
            Put(error, kErrorSize, reason);
            return 0;
        }
        long seconds = kDefaultTimeout;
        try {
            const std::string t = Text(timeout);
            // A missing, non-numeric or non-positive timeout keeps 60 seconds. stol reads leading
            // digits, so "30s" gives 30.
            if (!t.empty() && std::stol(t) > 0) seconds = std::stol(t);
        } catch (...) {
        }
        std::string agent = Text(product);
        // The product text, when given, goes before the library's own token in the User-Agent
        // header.
        agent = (agent.empty() ? "" : agent + " ") + "DURozoDevu/1";
        // A limit of 20 gives 20971520 bytes; zero or a negative count means no limit.
        const long long limit = limitMegabytes > 0 ? static_cast<long long>(limitMegabytes) * 1024 * 1024 : 0;
        std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

        Attempt attempt;
        // retries counts extra attempts: with 2, up to three fetches one second apart. Only
        // transient failures are repeated, and a negative count gives a single attempt.
        for (int tries = 0;; ++tries) {
            attempt = Fetch(url, isFile, Text(proxy), agent, seconds, limit, local);
            if (attempt.ok || !attempt.transient || tries >= retries) break;
            sleep(1);
        }
        // The status of the last attempt is reported even when it failed.
        if (status) *status = static_cast<int>(attempt.status);
        if (!attempt.ok) {
            Put(error, kErrorSize, attempt.reason);
            return 0;
        }
        if (bytesStored) *bytesStored = attempt.bytes;
        return 1;
    } catch (const std::exception& e) {
        Put(error, kErrorSize, e.what());
        return 0;
    }
}

DUROZODEVU_API int UnZipFilesOrDir(const char* zipFile, const char* folder, char* error, int* filesWritten) {
    int written = 0;
    std::string reason;
    int result = 0;
    try {
        result = Unpack(Text(zipFile), Text(folder), reason, written);
    } catch (const std::exception& e) {
        reason = e.what();
        result = 0;
    }
    if (filesWritten) *filesWritten = written;
    // Success clears the reason buffer.
    Put(error, kErrorSize, result ? "" : reason);
    return result;
}

DUROZODEVU_API int UnZipFilesList(const char* zipFile, char* buffer, int size) {
    try {
        return ListArchive(zipFile, buffer, size, "", "",
                           [](const zip_stat_t& st) { return std::string(st.name) + "\n"; });
    } catch (...) {
        return -1;
    }
}

DUROZODEVU_API int UnZipFilesXML(const char* zipFile, char* buffer, int size) {
    try {
        return ListArchive(zipFile, buffer, size, "<Files>", "</Files>", [](const zip_stat_t& st) {
            // Modify uses the 14-digit local form that ReadStamp reads back, so each value can
            // serve as a stamp for CompareFileToDown.
            return "<File Name=\"" + xqxml::Escape(st.name) + "\" Size=\"" + std::to_string(st.size) + "\" Modify=\"" +
                   FormatLocal(st.mtime, "%Y%m%d%H%M%S") + "\"/>";
        });
    } catch (...) {
        return -1;
    }
}

DUROZODEVU_API int GetFileList(const char* fileName, char* buffer, int size) {
    struct stat st {};
    const std::string name = Text(fileName);
    // A missing file answers 0 and leaves the buffer untouched.
    if (name.empty() || stat(name.c_str(), &st) != 0) return 0;
    // The Modify element here has the form NeedDownLoad extracts first, so this text can be passed
    // to it as a description.
    const std::string text =
        "<Modify>" + FormatLocal(st.st_mtime, "%Y-%m-%d %H:%M:%S") + "</Modify><Path>" + name + "</Path>";
    if (!buffer || size <= 0 || text.size() >= static_cast<size_t>(size)) return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}

}  // extern "C"

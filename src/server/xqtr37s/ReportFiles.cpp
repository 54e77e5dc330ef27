/*
 * Names and writes the report files. ReportNumberOf derives a report number from the job text, and
 * SafeName turns the user id and report number into single path components. ReportFilesFor joins
 * those components under the installation's Report folder. WriteFileAtomically replaces a file by
 * writing a temporary beside it, flushing it and renaming it over the target. Each failure raises
 * an exception naming the folder or file.
 */
#include "server/xqtr37s/ReportFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/Exceptions.h"

namespace fs = std::filesystem;

namespace xqr {

std::string ReportNumberOf(const std::string& jobText) {
    // Count UTF-8 characters so a multi-byte character is never cut.
    size_t end = 0;
    int chars = 0;
    // Each step takes a lead byte plus its continuation bytes (10xxxxxx), so at most 8 whole
    // characters are kept; a shorter job text is used whole, and an empty one gives "0001".
    while (end < jobText.size() && chars < 8) {
        ++end;
        while (end < jobText.size() && (static_cast<unsigned char>(jobText[end]) & 0xC0) == 0x80) ++end;
        ++chars;
    }
    return jobText.substr(0, end) + "0001";
}

std::string SafeName(const std::string& name) {
    // An empty component would collapse the path, e.g. "Report//x.html", so it is refused.
    if (name.empty()) throw plat::Exception("A report needs a user id and a report number; one of them is empty");
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    // Encoding works per byte, so a multi-byte character becomes several %XX, e.g. "a.b" gives
    // "a%2Eb"; '%' itself becomes "%25", which keeps distinct names distinct.
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

TReportFiles ReportFilesFor(const std::string& installDir, const std::string& userID, const std::string& reportNumber) {
    std::string base = installDir;
    // The separator is added only when missing, so both spellings of installDir give the same
    // paths.
    if (!base.empty() && base.back() != '/') base += '/';
    TReportFiles files;
    files.Folder = base + "Report/" + SafeName(userID) + "/";
    const std::string number = SafeName(reportNumber);
    files.ReportFile = files.Folder + number + ".html";
    // As SafeName encodes '.', no report number can end in ".web", so one report's web page never
    // takes another report's file name.
    files.WebPage = files.Folder + number + ".web.html";
    return files;
}

void WriteFileAtomically(const std::string& fileName, const std::string& contents) {
    const fs::path target(fileName);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        throw plat::EInOutError("Cannot create the report folder \"" + target.parent_path().string() + "\": " +
                                    ec.message() + ". Check that the installation's Report folder is writable.",
                                ec.value());
    // The temporary sits in the target's folder so the rename stays on one file system and
    // replaces the target in one step; mkstemp gives each writer its own suffix, so concurrent
    // jobs never share a temporary.
    std::string temp = fileName + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        int err = errno;
        throw plat::EInOutError("Cannot write the report \"" + fileName + "\": " + std::strerror(err) +
                                    ". Check that the installation's Report folder is writable.",
                                err);
    }
    fchmod(fd, 0644);  // reports are read by the viewer and the desktop, not only by their writer
    const char* p = contents.data();
    size_t left = contents.size();
    int err = 0;
    // write may write fewer bytes than asked; the loop resumes where it stopped and retries when
    // interrupted by a signal.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data is flushed before the rename so the renamed file holds it; only the first error is
    // kept, and close runs even after a failed write.
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && std::rename(temp.c_str(), fileName.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        throw plat::EInOutError("Cannot write the report \"" + fileName + "\": " + std::strerror(err) +
                                    ". Check the free space and the rights of the installation's Report folder.",
                                err);
    }
}

}  // namespace xqr

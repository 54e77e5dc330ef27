#pragma once
// Fixtures of the download tests: zip archives made in memory of the test, file times, and the
// log line the update writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>
#include <zip.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "environment/fixtures/Installation.h"

namespace dltest {

struct ZipEntry {
    std::string Name;
    std::string Content;
    bool Link = false;  // a symbolic link whose target is Content
};

// Writes the archive; the names go in exactly as given ("../x" included).
inline void MakeZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::remove(file);
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    ASSERT_NE(zip, nullptr) << error;
    for (const ZipEntry& e : entries) {
        zip_source_t* source = zip_source_buffer(zip, e.Content.data(), e.Content.size(), 0);
        const zip_int64_t index = zip_file_add(zip, e.Name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << e.Name;
        if (e.Link)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

inline std::string ZipBytes(const std::filesystem::path& scratch, const std::vector<ZipEntry>& entries) {
    MakeZip(scratch, entries);
    std::string bytes = envtest::ReadFile(scratch);
    std::filesystem::remove(scratch);
    return bytes;
}

// Local time of a stamp "yyyy-mm-dd hh:nn:ss" as the file's modification time.
inline void SetFileTime(const std::filesystem::path& file, int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    const time_t when = std::mktime(&tm);
    utimbuf times{when, when};
    ASSERT_EQ(utime(file.c_str(), &times), 0);
}

// Names in `folder` that start with `prefix` (left-over temporary files and folders).
inline std::vector<std::string> Leftovers(const std::filesystem::path& folder, const std::string& prefix) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.find(prefix) != std::string::npos) found.push_back(name);
    }
    return found;
}

}  // namespace dltest

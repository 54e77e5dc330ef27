// The download library itself (stage/ext/DURozoDevu.so): stamps, downloads over HTTP and from
// files, and unpacking that never writes outside the destination nor half an archive.
#include <gtest/gtest.h>

#include <cstring>

#include "DownloadFixtures.h"
#include "client/durozodevu/DURozoDevu.h"
#include "client/portal/LoopbackHttpServer.h"
#include "platform/system/Library.h"

namespace fs = std::filesystem;
using namespace dltest;
using envtest::ReadFile;
using envtest::WriteFile;

namespace {

// Each distinct function type F gets its own static handle, so the library is loaded once per
// instantiation. A missing library or symbol is recorded as a test failure, and the returned
// pointer is then null.
template <typename F>
F Entry(const char* name) {
    static plat::HMODULE library = plat::LoadLibrary(std::string(XQ_STAGE_DIR) + "/ext/DURozoDevu.so");
    EXPECT_NE(library, nullptr) << plat::LibraryLoadError();
    return reinterpret_cast<F>(plat::GetProcAddress(library, name));
}

// Each test works in its own mkdtemp folder, which TearDown removes with everything inside it.
class Library : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/durozodevu-XXXXXX";
        // mkdtemp fills in the XXXXXX of tmpl in place; ASSERT stops SetUp if no folder could be
        // made.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        fRoot = tmpl;
    }
    void TearDown() override { fs::remove_all(fRoot); }

    // DURozoDevuFileEx as the update calls it, with the given retries and size limit.
    int Download(const std::string& remote, const fs::path& local, std::string& error, int* status = nullptr,
                 long long* bytes = nullptr, int retries = 0, int limit = 0) {
        // The entry point is resolved once and shared by all later calls.
        static auto fileEx = Entry<decltype(&DURozoDevuFileEx)>("DURozoDevuFileEx");
        char buffer[256];
        std::memset(buffer, 'x', sizeof buffer);
        // The -1 sentinels show whether the library wrote the status and byte count at all.
        int st = -1;
        long long stored = -1;
        const int ok = fileEx(retries, "", "PLQT", "60", remote.c_str(), local.c_str(), &stored, buffer, &st, limit);
        EXPECT_NE(std::memchr(buffer, '\0', sizeof buffer), nullptr);
        error = buffer;
        if (status) *status = st;
        if (bytes) *bytes = stored;
        return ok;
    }
    int Unzip(const fs::path& zip, const fs::path& folder, std::string& error, int* files = nullptr) {
        static auto unzip = Entry<decltype(&UnZipFilesOrDir)>("UnZipFilesOrDir");
        char buffer[256] = "x";
        int written = -1;
        const int ok = unzip(zip.c_str(), folder.c_str(), buffer, &written);
        error = buffer;
        if (files) *files = written;
        return ok;
    }
    fs::path fRoot;
};

// The file's time is 2026-03-04 12:00:00 local. A later stamp returns 1 ("older"); an equal or
// earlier one returns 0. A date-only stamp counts as midnight, so "2026-03-04" is current while
// "20260305" is newer. A stamp without seconds also compares, and "202603041201" is a minute
// later. An unreadable or empty stamp returns 0.
TEST_F(Library, CompareFileToDownAsksForMissingAndOlderFiles) {
    auto compareEx = Entry<decltype(&CompareFileToDownEx)>("CompareFileToDownEx");
    auto compare = Entry<decltype(&CompareFileToDown)>("CompareFileToDown");
    const fs::path file = fRoot / "XQTR37S.so";
    WriteFile(file, "module");
    SetFileTime(file, 2026, 3, 4, 12, 0, 0);
    struct Case {
        std::string stamp;
        int want;
        const char* reason;
    } cases[] = {
        {"2026-03-04 12:00:01", 1, "older"},   {"2026/03/04 12:00:00", 0, "current"},
        {"20260304120000", 0, "current"},      {"202603041201", 1, "older"},
        {"20260305", 1, "older"},              {"2026-03-04", 0, "current"},
        {"not a time", 0, "stamp unreadable"}, {"", 0, "stamp unreadable"},
    };
    for (const Case& c : cases) {
        char reason[256] = "";
        EXPECT_EQ(compareEx(c.stamp.c_str(), file.c_str(), reason), c.want) << c.stamp;
        EXPECT_STREQ(reason, c.reason) << c.stamp;
        EXPECT_EQ(compare(c.stamp.c_str(), file.c_str()), c.want) << c.stamp;
    }
    // A missing local file is asked for even when the stamp cannot be read.
    EXPECT_EQ(compare("not a time", (fRoot / "missing.so").c_str()), 1);
    auto need = Entry<decltype(&NeedDownLoad)>("NeedDownLoad");
    // NeedDownLoad takes a whole description in either the tagged or the quoted-assignment form;
    // only the stamp's order against the file's time decides.
    EXPECT_EQ(need("<Modify>2026-03-04 12:00:01</Modify><Path>/x/XQTR37S.so</Path>", file.c_str()), 1);
    EXPECT_EQ(need("Modify = '2026-03-04 11:00:00' Path = '/x/XQTR37S.so'", file.c_str()), 0);
}

// The server answers only the exact lowercase target and 404s any other. The existing "old" file
// must be replaced by the 300000-byte body, with status 200, the byte count, and one GET carrying
// the user agent.
TEST_F(Library, DownloadsOverHttpIntoPlace) {
    const std::string body(300000, 'z');
    xqhttp::LoopbackHttpServer server([&](const xqhttp::Request& r) {
        xqhttp::Response answer;
        if (r.Target == "/s_pkg/xqtr37s.so.zip") {
            answer.Body = body;
        } else {
            answer.Status = 404;
        }
        return answer;
    });
    const fs::path local = fRoot / "XQTR37S.so.zip";
    WriteFile(local, "old");
    std::string error;
    int status = 0;
    long long bytes = 0;
    ASSERT_EQ(Download(server.BaseUrl() + "/s_pkg/xqtr37s.so.zip", local, error, &status, &bytes), 1) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(bytes, static_cast<long long>(body.size()));
    EXPECT_EQ(ReadFile(local), body);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Method, "GET");
    EXPECT_EQ(server.Requests()[0].Headers.at("user-agent"), "PLQT DURozoDevu/1");
}

// Each response carries a 2 MB body: a 404, one cut after 1000 bytes, and one refused by a 1 MB
// limit. Every failure must return 0, report 0 bytes, leave "old" in place and leave no ".part-"
// file in the folder.
TEST_F(Library, FailedTransfersLeaveTheOldFileAndNoPartialOne) {
    int calls = 0;
    xqhttp::LoopbackHttpServer server([&](const xqhttp::Request& r) {
        ++calls;
        xqhttp::Response answer;
        answer.Body = std::string(2 * 1024 * 1024, 'n');
        if (r.Target == "/missing.zip") answer.Status = 404;
        if (r.Target == "/cut.zip") answer.CutAfter = 1000;
        return answer;
    });
    const fs::path local = fRoot / "m.zip";
    WriteFile(local, "old");
    struct Case {
        std::string target;
        int limit;
        std::string reason;
        int status;
    } cases[] = {
        {"/missing.zip", 0, "HTTP status 404: " + server.BaseUrl() + "/missing.zip", 404},
        {"/cut.zip", 0, "transfer closed", 200},
        {"/big.zip", 1, "File larger than 1 MB: " + server.BaseUrl() + "/big.zip", 200},
    };
    for (const Case& c : cases) {
        std::string error;
        int status = -1;
        long long bytes = -1;
        EXPECT_EQ(Download(server.BaseUrl() + c.target, local, error, &status, &bytes, 0, c.limit), 0) << c.target;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.target << ": " << error;
        EXPECT_EQ(bytes, 0) << c.target;
        EXPECT_EQ(ReadFile(local), "old") << c.target;
        EXPECT_TRUE(Leftovers(fRoot, ".part-").empty()) << c.target;
        // The status is compared only for the cases without a size limit.
        if (c.limit == 0) {
            EXPECT_EQ(status, c.status) << c.target;
        }
    }
    EXPECT_EQ(calls, 3);  // no retries asked for
}

// /flaky.zip answers 503 only on its first request, so with two retries the second attempt
// succeeds. /gone.zip answers 404 and is asked only once, giving 2 + 1 = 3 requests in all.
TEST_F(Library, RetriesRepeatTransientFailuresOnly) {
    int calls = 0;
    xqhttp::LoopbackHttpServer server([&](const xqhttp::Request& r) {
        xqhttp::Response answer;
        answer.Body = "zip";
        if (r.Target == "/flaky.zip" && ++calls == 1) answer.Status = 503;
        if (r.Target == "/gone.zip") answer.Status = 404;
        return answer;
    });
    std::string error;
    EXPECT_EQ(Download(server.BaseUrl() + "/flaky.zip", fRoot / "f.zip", error, nullptr, nullptr, 2), 1) << error;
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Download(server.BaseUrl() + "/gone.zip", fRoot / "g.zip", error, nullptr, nullptr, 2), 0);
    EXPECT_EQ(server.Requests().size(), 3u);  // a 404 is not tried again
}

TEST_F(Library, FileAddressesAreFoundIgnoringCaseAndOnlyLocally) {
    // The file is stored under mixed case and looked up in lowercase, so the match must ignore
    // case.
    WriteFile(fRoot / "Server" / "S_PKG" / "XQTR37S.so.zip", "from the file");
    const std::string lower = fRoot.string() + "/server/s_pkg/xqtr37s.so.zip";
    struct Case {
        std::string remote;
        bool ok;
        std::string reason;
    } cases[] = {
        {lower, true, ""},
        {"file://" + lower, true, ""},
        {"file://localhost" + lower, true, ""},
        {"file:" + lower, true, ""},
        {"file://fileserver/share/x.zip", false, "Network file not supported"},
        {"\\\\fileserver\\share\\x.zip", false, "Network file not supported"},
        {"ftp://127.0.0.1/x.zip", false, "Unsupported address"},
        {"relative/x.zip", false, "Not an absolute file name"},
        {lower + ".missing", false, "Couldn't"},
    };
    for (const Case& c : cases) {
        const fs::path local = fRoot / "got.zip";
        // Removing the target before each case lets a failure prove that nothing was created.
        fs::remove(local);
        std::string error;
        int status = -1;
        EXPECT_EQ(Download(c.remote, local, error, &status), c.ok ? 1 : 0) << c.remote;
        if (c.ok) {
            EXPECT_EQ(ReadFile(local), "from the file") << c.remote;
            // A local copy reports status 0, since no HTTP exchange takes place.
            EXPECT_EQ(status, 0);
        } else {
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.remote << ": " << error;
            EXPECT_FALSE(fs::exists(local)) << c.remote;
        }
    }
}

// The archive holds two files and two folder entries, and the count of 2 covers files only. The
// existing module is replaced, an unrelated file is kept, the empty folder is made, no ".unzip-"
// leftover remains and the archive itself is not removed.
TEST_F(Library, UnpacksEveryFileIntoTheFolder) {
    const fs::path zip = fRoot / "tmp" / "XQTR37S.so.zip";
    MakeZip(zip, {{"XQTR37S.so", "new module"}, {"res/", ""}, {"res/XQTR37S.lng", "texts"}, {"empty/", ""}});
    const fs::path dest = fRoot / "S_PKG";
    WriteFile(dest / "XQTR37S.so", "old module");
    WriteFile(dest / "other.so", "kept");
    std::string error;
    int files = 0;
    ASSERT_EQ(Unzip(zip, dest, error, &files), 1) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(files, 2);
    EXPECT_EQ(ReadFile(dest / "XQTR37S.so"), "new module");
    EXPECT_EQ(ReadFile(dest / "res" / "XQTR37S.lng"), "texts");
    EXPECT_TRUE(fs::is_directory(dest / "empty"));
    EXPECT_EQ(ReadFile(dest / "other.so"), "kept");
    EXPECT_TRUE(Leftovers(dest, ".unzip-").empty());
    EXPECT_TRUE(fs::exists(zip));  // the archive stays

    // A destination that does not exist yet is made.
    ASSERT_EQ(Unzip(zip, fRoot / "new" / "folder", error), 1) << error;
    EXPECT_EQ(ReadFile(fRoot / "new" / "folder" / "XQTR37S.so"), "new module");
}

// dest/sub and inst/linked are symbolic links to "elsewhere", which lies outside dest. Every
// archive starts with a harmless XQTR37S.so, so keeping "old" proves that one bad entry stops the
// whole unpack. The link entry points at "../linked", and "sub/x" would pass through the linked
// folder.
TEST_F(Library, ArchivesLeavingTheDestinationReplaceNothing) {
    const fs::path dest = fRoot / "inst" / "S_PKG";
    fs::create_directories(fRoot / "elsewhere");
    fs::create_directories(dest);
    fs::create_directory_symlink(fRoot / "elsewhere", fRoot / "inst" / "linked");
    fs::create_directory_symlink(fRoot / "elsewhere", dest / "sub");
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        std::string reason;
    } cases[] = {
        {"parent", {{"XQTR37S.so", "new"}, {"../x", "evil"}}, "Entry \"../x\" leaves the destination folder"},
        {"deep parent", {{"XQTR37S.so", "new"}, {"a/../../x", "evil"}}, "leaves the destination folder"},
        {"back slashes", {{"XQTR37S.so", "new"}, {"..\\x", "evil"}}, "leaves the destination folder"},
        {"absolute", {{"XQTR37S.so", "new"}, {"/tmp/x", "evil"}}, "leaves the destination folder"},
        {"drive", {{"XQTR37S.so", "new"}, {"C:\\x", "evil"}}, "leaves the destination folder"},
        {"link", {{"XQTR37S.so", "new"}, {"x", "../linked", true}}, "Entry \"x\" is a link"},
        {"folder that is a link", {{"XQTR37S.so", "new"}, {"sub/x", "evil"}}, "is a link; nothing unpacked"},
    };
    for (const Case& c : cases) {
        // Rewriting "old" before each case keeps an earlier case's result from hiding a partial
        // write in this one.
        WriteFile(dest / "XQTR37S.so", "old");
        const fs::path zip = fRoot / "tmp" / "bad.zip";
        MakeZip(zip, c.entries);
        std::string error;
        int files = -1;
        EXPECT_EQ(Unzip(zip, dest, error, &files), 0) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(files, 0) << c.name;
        EXPECT_EQ(ReadFile(dest / "XQTR37S.so"), "old") << c.name;
        EXPECT_TRUE(fs::is_empty(fRoot / "elsewhere")) << c.name;
        EXPECT_FALSE(fs::exists(fRoot / "inst" / "x")) << c.name;
        EXPECT_FALSE(fs::exists(dest / "x")) << c.name;
        EXPECT_TRUE(Leftovers(dest, ".unzip-").empty()) << c.name;
    }
}

TEST_F(Library, BrokenArchivesReplaceNothing) {
    const fs::path dest = fRoot / "S_PKG";
    WriteFile(dest / "XQTR37S.so", "old");
    // ZipBytes builds the archive in scratch.zip, deletes it and keeps only the bytes, so halving
    // them gives a truncated archive.
    const std::string whole = ZipBytes(fRoot / "scratch.zip", {{"XQTR37S.so", std::string(5000, 'n')}});
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"cut", whole.substr(0, whole.size() / 2)}, {"no archive", "<html>Not found</html>"}};
    for (const auto& c : cases) {
        WriteFile(fRoot / "bad.zip", c.bytes);
        std::string error;
        EXPECT_EQ(Unzip(fRoot / "bad.zip", dest, error), 0) << c.name;
        // A truncated archive and HTML that is not an archive both give "Cannot open" with the
        // archive path and replace nothing.
        EXPECT_NE(error.find("Cannot open " + (fRoot / "bad.zip").string()), std::string::npos) << error;
        EXPECT_EQ(ReadFile(dest / "XQTR37S.so"), "old") << c.name;
        EXPECT_TRUE(Leftovers(dest, ".unzip-").empty()) << c.name;
    }
}

TEST_F(Library, ListsArchivesAndDescribesFiles) {
    const fs::path zip = fRoot / "a.zip";
    MakeZip(zip, {{"XQTR37S.so", "12345"}, {"res/A&B.lng", ""}});
    auto list = Entry<decltype(&UnZipFilesList)>("UnZipFilesList");
    auto xml = Entry<decltype(&UnZipFilesXML)>("UnZipFilesXML");
    char buffer[512];
    // The list is one name per line and returns the count. A 10-byte buffer is too small for it,
    // and a missing archive also returns -1.
    ASSERT_EQ(list(zip.c_str(), buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "XQTR37S.so\nres/A&B.lng\n");
    EXPECT_EQ(list(zip.c_str(), buffer, 10), -1);  // does not fit
    EXPECT_EQ(list((fRoot / "none.zip").c_str(), buffer, sizeof buffer), -1);
    ASSERT_EQ(xml(zip.c_str(), buffer, sizeof buffer), 2);
    EXPECT_TRUE(std::string(buffer).starts_with("<Files><File Name=\"XQTR37S.so\" Size=\"5\" Modify=\"")) << buffer;
    // In the XML form, & in a name is written as &amp;.
    EXPECT_NE(std::string(buffer).find("Name=\"res/A&amp;B.lng\" Size=\"0\""), std::string::npos) << buffer;

    auto describe = Entry<decltype(&GetFileList)>("GetFileList");
    const fs::path file = fRoot / "XQTR37S.so";
    WriteFile(file, "m");
    SetFileTime(file, 2026, 12, 1, 8, 5, 9);
    // The description uses the tagged form with the time as yyyy-mm-dd hh:nn:ss; a missing file
    // returns 0.
    ASSERT_EQ(describe(file.c_str(), buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(buffer), "<Modify>2026-12-01 08:05:09</Modify><Path>" + file.string() + "</Path>");
    EXPECT_EQ(describe((fRoot / "none").c_str(), buffer, sizeof buffer), 0);
}

}  // namespace

/*
 * Tests the report store, a SQLite file behind TReportStore, covering schemes, rights, job
 * numbering, schema versions and concurrent writers. Each test gets a fresh temporary installation
 * with its own store.db from the fixture. The helpers build a scheme or a waiting job for user
 * U001 and program XQTR37. Several tests also open the same file with raw sqlite3 next to the
 * store, to hold its write lock, change its counters or fake its schema version.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "server/ReportStore.h"
#include "server/ServerTestSupport.h"

using namespace rcs;

namespace {

// install is declared before file, so the installation exists when file's initializer calls
// install.Path.
class ReportStoreTest : public ::testing::Test {
protected:
    rcstest::TTempInstall install;
    std::string file = install.Path("store.db");
};

// The values end up in VCONDITION and the name in NCONDITION, as the first test reads them back.
TSchemeRecord Scheme(const std::string& name, const std::string& values = "v") {
    return {name, "U001", "XQTR37", "ed08.text;", values, "20240305"};
}

// JobNo is left empty here; InsertJob fills it into the record it is given.
TJobRecord Job(const std::string& user = "U001") {
    TJobRecord job;
    job.Origin = "Q";
    job.ProgramID = "XQTR37";
    job.UserID = user;
    job.RequestJson = "[]";
    job.Status = "WAITING";
    return job;
}

void SetUserVersion(const std::string& file, int version) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, ("PRAGMA user_version=" + std::to_string(version)).c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

}  // namespace

TEST_F(ReportStoreTest, SchemesInsertReplaceAndCompareNamesExactly) {
    TReportStore store(file);
    EXPECT_EQ(store.InsertScheme(Scheme("Plan", "one"), false), TReportStore::TInsertResult::Inserted);
    // Without the replace flag, a duplicate returns Exists and keeps the old values, as the next
    // line checks.
    EXPECT_EQ(store.InsertScheme(Scheme("Plan", "two"), false), TReportStore::TInsertResult::Exists);
    EXPECT_EQ(store.LoadSchemes("U001", "XQTR37").at(0).VCONDITION, "one");
    EXPECT_EQ(store.InsertScheme(Scheme("Plan", "three"), true), TReportStore::TInsertResult::Replaced);
    // "plan" differs from "Plan" only in case, yet it is a new scheme because names are compared
    // exactly.
    EXPECT_EQ(store.InsertScheme(Scheme("plan"), false), TReportStore::TInsertResult::Inserted);
    // Another user's or program's scheme of the same name is a different scheme.
    TSchemeRecord other = Scheme("Plan");
    other.CREATOR = "U002";
    EXPECT_EQ(store.InsertScheme(other, false), TReportStore::TInsertResult::Inserted);

    const auto mine = store.LoadSchemes("U001", "XQTR37");
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].NCONDITION, "Plan");  // byte order: upper case first
    EXPECT_EQ(mine[0].VCONDITION, "three");
    EXPECT_EQ(mine[1].NCONDITION, "plan");
    EXPECT_TRUE(store.LoadSchemes("U001", "XQTR38").empty());
}

TEST_F(ReportStoreTest, RenameAndDeleteReportWhatHappened) {
    TReportStore store(file);
    store.InsertScheme(Scheme("A"), false);
    store.InsertScheme(Scheme("B"), false);
    // Renaming onto a name that is already taken is refused, and a missing source name reports
    // NotFound.
    EXPECT_EQ(store.RenameScheme("A", "B", "U001", "XQTR37"), TReportStore::TRenameResult::TargetExists);
    EXPECT_EQ(store.RenameScheme("Z", "C", "U001", "XQTR37"), TReportStore::TRenameResult::NotFound);
    EXPECT_EQ(store.RenameScheme("A", "A", "U001", "XQTR37"), TReportStore::TRenameResult::Renamed);
    // A rename to the same name, or one that only changes case, counts as Renamed.
    EXPECT_EQ(store.RenameScheme("A", "a", "U001", "XQTR37"), TReportStore::TRenameResult::Renamed);
    // After the rename only "a" exists, so deleting "A" returns false.
    EXPECT_FALSE(store.DeleteScheme("A", "U001", "XQTR37"));
    EXPECT_TRUE(store.DeleteScheme("a", "U001", "XQTR37"));
    ASSERT_EQ(store.LoadSchemes("U001", "XQTR37").size(), 1u);
    EXPECT_EQ(store.LoadSchemes("U001", "XQTR37")[0].NCONDITION, "B");
}

TEST_F(ReportStoreTest, RightsDefaultToFullUntilSetThenMostSpecificWins) {
    TReportStore store(file);
    auto rights = [&](const std::string& db, const std::string& user, const std::string& program) {
        // The last two arguments are the answer used while no rights are stored at all ("FULL")
        // and the answer for a user with no matching entry once some are stored ("NONE").
        return store.FindRights(db, user, program, "FULL", "NONE");
    };
    EXPECT_EQ(rights("DEMO", "U001", "XQTR37").Rights, "FULL");
    // Explicit is false because the answer came from the default, not from a stored entry.
    EXPECT_FALSE(rights("DEMO", "U001", "XQTR37").Explicit);

    store.SetRights("*", "U001", "*", "any-any");
    store.SetRights("*", "U001", "XQTR37", "any-prog");
    store.SetRights("DEMO", "U001", "*", "db-any");
    store.SetRights("DEMO", "U001", "XQTR37", "db-prog");
    EXPECT_EQ(rights("DEMO", "U001", "XQTR37").Rights, "db-prog");
    EXPECT_EQ(rights("DEMO", "U001", "OTHER").Rights, "db-any");
    EXPECT_EQ(rights("LIVE", "U001", "XQTR37").Rights, "any-prog");
    EXPECT_EQ(rights("LIVE", "U001", "OTHER").Rights, "any-any");
    // Once rights are managed, a user without an entry has none.
    EXPECT_EQ(rights("DEMO", "U002", "XQTR37").Rights, "NONE");
    EXPECT_TRUE(store.DeleteRights("DEMO", "U001", "XQTR37"));
    EXPECT_EQ(rights("DEMO", "U001", "XQTR37").Rights, "db-any");
}

TEST_F(ReportStoreTest, JobsGetEightCharacterNumbersAndCarryStatus) {
    TReportStore store(file);
    TJobRecord a = Job("U001");
    TJobRecord b = Job("U002");
    const std::string first = store.InsertJob(a);
    const std::string second = store.InsertJob(b);
    EXPECT_EQ(first.size(), 8u);
    EXPECT_NE(first, second);
    EXPECT_EQ(a.JobNo, first);

    // A report number (job number + "0001") finds its job by the first eight characters.
    EXPECT_TRUE(store.UpdateJobStatus(first + "0001", "REPORTED", "done; ", 45356.5));
    EXPECT_FALSE(store.UpdateJobStatus("99999999", "REPORTED", "", 0));
    const auto job = store.FindJob(first);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->Status, "REPORTED");
    EXPECT_EQ(job->Messages, "done; ");
    EXPECT_DOUBLE_EQ(job->StatusTime, 45356.5);

    // Empty user and program mean no filter, so both jobs are listed.
    EXPECT_EQ(store.ListJobs("", "").size(), 2u);
    const auto u2 = store.ListJobs("U002", "XQTR37");
    ASSERT_EQ(u2.size(), 1u);
    EXPECT_EQ(u2[0].JobNo, second);
}

TEST_F(ReportStoreTest, OlderSchemaMigratesForwardKeepingData) {
    {
        // Opens the file at schema version 1, as SchemaVersion confirms; closing the scope
        // releases it before it is reopened.
        TReportStore v1(file, 1000, 1);
        EXPECT_EQ(v1.SchemaVersion(), 1);
        v1.InsertScheme(Scheme("kept"), false);
    }
    // Reopening with the defaults moves the file to kSchemaVersion and keeps the scheme written
    // under version 1.
    TReportStore store(file);
    EXPECT_EQ(store.SchemaVersion(), TReportStore::kSchemaVersion);
    ASSERT_EQ(store.LoadSchemes("U001", "XQTR37").size(), 1u);
    TJobRecord job = Job();
    // The first job in the migrated store still gets number 00000001.
    EXPECT_EQ(store.InsertJob(job), "00000001");
}

TEST_F(ReportStoreTest, NewerSchemaIsRefused) {
    { TReportStore store(file); }
    // One version above what the store knows makes the constructor throw EDatabaseError instead of
    // opening the file.
    SetUserVersion(file, TReportStore::kSchemaVersion + 1);
    try {
        TReportStore store(file);
        FAIL() << "a store of a newer schema was opened";
    } catch (const plat::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("newer than this server understands"), std::string::npos) << e.what();
    }
}

TEST_F(ReportStoreTest, UnwritableLocationIsAClearError) {
    // The parent folder does not exist, so the store cannot create its file and the constructor
    // throws.
    EXPECT_THROW(TReportStore(install.Path("missing-folder/store.db")), plat::EDatabaseError);
}

TEST_F(ReportStoreTest, ConnectionsWritingAtOnceLoseNothing) {
    { TReportStore init(file); }
    constexpr int kThreads = 4, kEach = 25;
    std::vector<std::thread> threads;
    // Four threads each open their own connection and write 25 schemes and 25 jobs. Names combine
    // the thread and the index, so no insert returns Exists and both totals must be 4 × 25 = 100.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            TReportStore store(file);
            for (int i = 0; i < kEach; ++i) {
                store.InsertScheme(Scheme("t" + std::to_string(t) + "-" + std::to_string(i)), false);
                TJobRecord job = Job();
                store.InsertJob(job);
            }
        });
    for (auto& t : threads) t.join();
    TReportStore store(file);
    EXPECT_EQ(store.LoadSchemes("U001", "XQTR37").size(), size_t{kThreads * kEach});
    EXPECT_EQ(store.ListJobs("", "").size(), size_t{kThreads * kEach});
}

// Writes that arrive while the writer waits for the disk (here: for another process's write
// lock) join one transaction; each caller is answered after that transaction committed.
TEST_F(ReportStoreTest, WritesWaitingTogetherShareOneCommit) {
    TReportStore first(file);
    // The warm-up write creates the file and its tables, and gives the baseline for CommitStats.
    first.InsertScheme(Scheme("warm-up"), false);
    const auto before = first.CommitStats();
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &blocker), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock, so the store's writes must wait until this
    // connection commits.
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    constexpr int kWriters = 8;
    std::vector<std::thread> writers;
    std::atomic<int> done{0};
    for (int i = 0; i < kWriters; ++i)
        writers.emplace_back([&, i] {
            TReportStore own(file);  // every connection of the process shares the one writer
            own.InsertScheme(Scheme("s" + std::to_string(i)), false);
            ++done;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // After 300 ms none of the eight writers has returned, because each answer waits for the
    // commit.
    EXPECT_EQ(done.load(), 0);  // nobody is answered before the commit
    ASSERT_EQ(sqlite3_exec(blocker, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(blocker);
    for (auto& t : writers) t.join();
    const auto after = first.CommitStats();
    EXPECT_EQ(after.Writes - before.Writes, static_cast<uint64_t>(kWriters));
    // Eight writes with fewer than eight commits shows that waiting writes were grouped together.
    EXPECT_LT(after.Commits - before.Commits, static_cast<uint64_t>(kWriters));
    // The eight schemes plus the warm-up scheme make 9.
    EXPECT_EQ(first.LoadSchemes("U001", "XQTR37").size(), size_t{kWriters + 1});
}

// A write that fails inside a shared transaction undoes only itself.
TEST_F(ReportStoreTest, AFailingWriteDoesNotTakeOthersWithIt) {
    TReportStore store(file);
    TJobRecord job = Job();
    store.InsertJob(job);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Setting the RC_JOB sequence to 99999999 makes the next job number nine digits long, which
    // InsertJob must refuse with an EStoreError.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE sqlite_sequence SET seq=99999999 WHERE name='RC_JOB'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    TJobRecord tooMany = Job();
    try {
        store.InsertJob(tooMany);
        FAIL() << "a ninth digit was given out";
    } catch (const EStoreError& e) {
        // The path must not appear in the message text; it is carried in the File member instead.
        EXPECT_EQ(std::string(e.what()).find(file), std::string::npos) << "the message names the file";
        EXPECT_EQ(e.File, file);
    }
    // The store accepts writes after the failure, and only the first job was kept.
    EXPECT_EQ(store.InsertScheme(Scheme("after"), false), TReportStore::TInsertResult::Inserted);
    EXPECT_EQ(store.ListJobs("", "").size(), 1u);
}

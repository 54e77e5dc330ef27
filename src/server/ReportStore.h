#pragma once
// The application server's store: condition schemes, users' rights and jobs in one SQLite file.
//
// One TReportStore is one database connection for reads; it is used by one thread at a time (the
// daemon gives every client connection its own). Writes of every TReportStore of a process on the
// same file go to one writer (TStoreWriter: one connection per file, used by one thread at a
// time): writes that arrive while a transaction syncs join the next transaction (group commit),
// each in a savepoint of its own, and every caller is answered only after the transaction holding
// its write committed durably. Reads run on the store's own connection in write-ahead-log mode,
// so they never wait for the writer. Several processes may share the file (busy time-out). Every
// public operation is atomic. Values only ever reach SQL as bound parameters. The schema is
// versioned (PRAGMA user_version) and migrated forward when a store is opened; a store written by
// a newer server is refused rather than guessed at.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rcs {

// A failure of the store. The message never names the database file (it reaches clients); the
// file is in File() for the server's log.
class EStoreError : public plat::EDatabaseError {
public:
    EStoreError(const std::string& message, std::string file) : EDatabaseError(message), File(std::move(file)) {}
    const char* ClassName() const override { return "EStoreError"; }
    std::string File;
};

class TStoreWriter;

// One saved condition scheme, field names as the scheme provider serves them.
struct TSchemeRecord {
    std::string NCONDITION;   // scheme name, compared exactly (case matters)
    std::string CREATOR;      // user id
    std::string PROGRAMME;    // program id
    std::string SCONDITION;   // control list
    std::string VCONDITION;   // value text
    std::string CREATE_DATE;  // "YYYYMMDD"
};

// One job as stored. Dates are automation date-times (days since 1899-12-30).
struct TJobRecord {
    std::string JobNo;         // eight characters; assigned by InsertJob
    std::string Origin;        // "Q" submitted for the server's queue (Request), "C" run on a client (Request1)
    std::string ProgramID;
    std::string UserID;
    std::string CompanyID;
    std::string DbName;
    std::string ServerClass;   // as the client named it; never instantiated from here
    std::string JobKind;       // as sent: upper case, lower case for periodic jobs
    int GenerationCode = 0;    // 0 queue, 1 at once, 2 at RunTime
    double RunTime = 0;
    bool Periodic = false;
    std::string Computer;      // workstation name given with Request1
    std::string RequestJson;   // the whole request, canonical JSON form
    std::string PeriodJson;    // periodic jobs: the period array
    std::string DynamicJson;   // periodic jobs: the dynamic-fields array
    std::string Status;        // see docs/server.md
    std::string Messages;
    double StatusTime = 0;
    double Created = 0;
    // Scheduling (schema 3).
    int64_t Id = 0;            // the row id (the job number as a number)
    int Runs = 0;              // runs finished (periodic jobs run many times)
    double NextRun = 0;        // when the next run is due; 0: nothing left to run
    double Started = 0;        // start of the last run
    double Finished = 0;       // end of the last run
    std::string Output;        // files of the last run, one per line, below the installation
};

// One finished run of a job.
struct TRunRecord {
    std::string JobNo;
    int RunNo = 0;             // 1 for the first run
    double Scheduled = 0;      // when it was due
    double Started = 0;
    double Finished = 0;
    std::string Status;        // "DONE" or "FAILED"
    std::string Output;        // files, one per line, relative to the installation
    std::string Messages;
};

// An on-screen message for a user, waiting for the host to show it.
struct TMessageRecord {
    int64_t Id = 0;
    std::string UserID;
    std::string JobNo;
    std::string Text;
    double Created = 0;
};

class TReportStore {
public:
    // The schema version this build writes. 1: schemes and rights. 2: jobs. 3: scheduling (due
    // times, leases, runs, on-screen messages). 4: an index for immediate jobs.
    static constexpr int kSchemaVersion = 4;

    // Opens (creating when missing) and migrates the store, and joins the process's writer of
    // that file. Raises EStoreError with SQLite's reason when it cannot.
    explicit TReportStore(const std::string& fileName, int busyTimeoutMs = 10000);
    // Opens without migrating beyond `upToVersion` and writes on its own connection (tests of
    // the migration path only).
    TReportStore(const std::string& fileName, int busyTimeoutMs, int upToVersion);
    ~TReportStore();
    TReportStore(const TReportStore&) = delete;
    TReportStore& operator=(const TReportStore&) = delete;

    const std::string& FileName() const { return fFileName; }
    int SchemaVersion();

    // ---- Schemes
    enum class TInsertResult { Inserted, Replaced, Exists };
    TInsertResult InsertScheme(const TSchemeRecord& record, bool replace);
    bool DeleteScheme(const std::string& name, const std::string& user, const std::string& program);
    enum class TRenameResult { Renamed, NotFound, TargetExists };
    TRenameResult RenameScheme(const std::string& oldName, const std::string& newName, const std::string& user,
                               const std::string& program);
    // Ordered by name (byte order).
    std::vector<TSchemeRecord> LoadSchemes(const std::string& user, const std::string& program);

    // ---- Rights
    struct TRightsAnswer {
        std::string Rights;
        bool Explicit = false;  // false: no rights row applies, Rights is the default
    };
    // The rights of a user for a program in a database: the most specific of (db, user, program),
    // (db, user, "*"), ("*", user, program), ("*", user, "*"). With no row in the table at all
    // (a fresh store) every user has `fullRights`; once any row exists, a user without a
    // matching row has `noRights`.
    TRightsAnswer FindRights(const std::string& db, const std::string& user, const std::string& program,
                             const std::string& fullRights, const std::string& noRights);
    void SetRights(const std::string& db, const std::string& user, const std::string& program,
                   const std::string& rights);
    bool DeleteRights(const std::string& db, const std::string& user, const std::string& program);

    // ---- Jobs
    // Stores the job and fills record.JobNo. Raises when the eight-character numbers are used up.
    std::string InsertJob(TJobRecord& record);
    // Updates status, messages and time of the job whose number is the first eight characters of
    // `jobText`. False when no such job exists.
    bool UpdateJobStatus(const std::string& jobText, const std::string& status, const std::string& messages,
                         double time);
    std::optional<TJobRecord> FindJob(const std::string& jobText);
    // Jobs of a user and program (empty strings: any), newest first, at most `limit`.
    std::vector<TJobRecord> ListJobs(const std::string& user, const std::string& program, int limit = 10000);

    // ---- Scheduling (see docs/server.md, "Running jobs")
    // Claims up to `limit` jobs due at `now` whose lease is free or expired: they get `owner`
    // and `leaseUntil` and the status RUNNING, in one transaction, so two schedulers sharing the
    // store never claim the same job. Immediate jobs (generation code 1) first, then by due time
    // and number.
    std::vector<TJobRecord> ClaimDueJobs(const std::string& owner, double now, double leaseUntil, int limit);
    // Extends a lease still held by `owner`; false when it is no longer held.
    bool RenewLease(const std::string& jobNo, const std::string& owner, double leaseUntil);
    // Records a finished run, the job's next due time (0: none left) and the on-screen messages,
    // and frees the lease, in one transaction. False (and nothing written) when `owner` no longer
    // holds the lease or this run was recorded already: a run is recorded once.
    bool CompleteRun(const TRunRecord& run, const std::string& owner, double nextRun,
                     const std::vector<TMessageRecord>& messages);
    std::vector<TRunRecord> ListRuns(const std::string& jobNo);
    // The user's unseen on-screen messages, oldest first, marked seen in the same transaction.
    std::vector<TMessageRecord> TakeMessages(const std::string& user, int limit = 100);

    // Number of transactions the writer committed and writes they held (for tests and the load
    // tool: writes / commits > 1 shows group commit at work). Zero for a store without writer.
    struct TCommitStats {
        uint64_t Commits = 0;
        uint64_t Writes = 0;
    };
    TCommitStats CommitStats() const;

private:
    friend class TStoreWriter;
    enum class TDirect { Yes };
    // The writer's own connection: writes directly, inside the writer's batch transaction.
    TReportStore(const std::string& fileName, int busyTimeoutMs, TDirect);
    // Runs `work` on the writer (group commit) or directly when this store has no writer.
    void Write(const std::function<void(TReportStore&)>& work);
    // On a store with a writer: runs `op` there and answers its result.
    template <class R, class Op>
    R OnWriter(Op op) {
        R result{};
        Write([&](TReportStore& w) { result = op(w); });
        return result;
    }
    class TStatement;
    // One statement in a write transaction of its own; true when it changed a row.
    bool ChangeRows(const std::string& sql, const std::function<void(TStatement&)>& bind);
    void Open(int busyTimeoutMs, int upToVersion);
    void Close();
    void Migrate(int upToVersion);
    void Exec(const char* sql);
    [[noreturn]] void Fail(const std::string& what);

    class TTransaction;
    static TJobRecord ReadJob(const TStatement& s);

    sqlite3_stmt* Prepared(const std::string& sql);

    std::string fFileName;
    sqlite3* fDb = nullptr;
    std::map<std::string, sqlite3_stmt*> fStatements;  // prepared once per connection
    std::shared_ptr<TStoreWriter> fWriter;              // null: writes on this connection
    bool fInBatch = false;                              // the writer's batch transaction is open
};

}  // namespace rcs

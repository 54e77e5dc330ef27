/*
 * Keeps the server's data in a SQLite file: condition schemes, rights, jobs, their runs and
 * on-screen messages. Opening a store sets WAL and full sync and migrates the schema forward one
 * step per transaction. Reads run on the store's own connection inside a deferred transaction; the
 * write methods of an ordinary store forward to the process-wide TStoreWriter for the file, which
 * runs them in group-committed batches on its own direct store, where each write's transaction
 * becomes a savepoint. A scheduler claims a job by writing a lease owner and expiry, and a
 * finished run is recorded once, with the job's next due time, in one write.
 */
#include "server/ReportStore.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>

namespace rcs {

namespace {

// Each step is one forward migration, applied in its own transaction. Never edit a released
// step: add a new one and raise kSchemaVersion.
const char* const kMigrations[] = {
    // 1: condition schemes and users' rights. Names compare in byte order (case matters).
    "CREATE TABLE RC_SCHEME ("
    " NCONDITION TEXT NOT NULL, CREATOR TEXT NOT NULL, PROGRAMME TEXT NOT NULL,"
    " SCONDITION TEXT NOT NULL DEFAULT '', VCONDITION TEXT NOT NULL DEFAULT '',"
    " CREATE_DATE TEXT NOT NULL DEFAULT '',"
    " PRIMARY KEY (CREATOR, PROGRAMME, NCONDITION)) WITHOUT ROWID;"
    "CREATE TABLE RC_RIGHTS ("
    " DBNAME TEXT NOT NULL, USERID TEXT NOT NULL, PROGRAMID TEXT NOT NULL, RIGHTS TEXT NOT NULL,"
    " PRIMARY KEY (USERID, DBNAME, PROGRAMID)) WITHOUT ROWID;",
    // 2: jobs. ID numbers the jobs; JOBNO is its eight-character text.
    "CREATE TABLE RC_JOB ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT, JOBNO TEXT UNIQUE,"
    " ORIGIN TEXT NOT NULL, PROGRAMID TEXT NOT NULL DEFAULT '', USERID TEXT NOT NULL DEFAULT '',"
    " COMPANYID TEXT NOT NULL DEFAULT '', DBNAME TEXT NOT NULL DEFAULT '', SERVERCLASS TEXT NOT NULL DEFAULT '',"
    " JOBKIND TEXT NOT NULL DEFAULT '', GENCODE INTEGER NOT NULL DEFAULT 0, RUNTIME REAL NOT NULL DEFAULT 0,"
    " PERIODIC INTEGER NOT NULL DEFAULT 0, COMPUTER TEXT NOT NULL DEFAULT '', REQUEST TEXT NOT NULL,"
    " PERIOD TEXT NOT NULL DEFAULT '', DYNFIELDS TEXT NOT NULL DEFAULT '',"
    " STATUS TEXT NOT NULL, MESSAGES TEXT NOT NULL DEFAULT '', STATUS_TIME REAL NOT NULL DEFAULT 0,"
    " CREATED REAL NOT NULL);"
    "CREATE INDEX RC_JOB_USER ON RC_JOB (USERID, PROGRAMID, ID);",
    // 3: scheduling. NEXT_RUN is when a job is due (NULL: nothing to run); a scheduler claims a
    // job by writing its LEASE_OWNER and LEASE_UNTIL; RC_RUN records each finished run once
    // (its key is the job and the run number); RC_MESSAGE holds on-screen messages for the host.
    "ALTER TABLE RC_JOB ADD COLUMN NEXT_RUN REAL;"
    "ALTER TABLE RC_JOB ADD COLUMN RUNS INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE RC_JOB ADD COLUMN LEASE_OWNER TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE RC_JOB ADD COLUMN LEASE_UNTIL REAL NOT NULL DEFAULT 0;"
    "ALTER TABLE RC_JOB ADD COLUMN STARTED REAL NOT NULL DEFAULT 0;"
    "ALTER TABLE RC_JOB ADD COLUMN FINISHED REAL NOT NULL DEFAULT 0;"
    "ALTER TABLE RC_JOB ADD COLUMN OUTPUT TEXT NOT NULL DEFAULT '';"
    "UPDATE RC_JOB SET NEXT_RUN = CASE WHEN GENCODE = 2 THEN RUNTIME ELSE CREATED END"
    " WHERE ORIGIN = 'Q' AND STATUS = 'WAITING';"
    "CREATE INDEX RC_JOB_DUE ON RC_JOB (NEXT_RUN) WHERE NEXT_RUN IS NOT NULL;"
    "CREATE TABLE RC_RUN ("
    " JOBID INTEGER NOT NULL, RUNNO INTEGER NOT NULL, SCHEDULED REAL NOT NULL, STARTED REAL NOT NULL,"
    " FINISHED REAL NOT NULL, STATUS TEXT NOT NULL, OUTPUT TEXT NOT NULL DEFAULT '',"
    " MESSAGES TEXT NOT NULL DEFAULT '', PRIMARY KEY (JOBID, RUNNO));"
    "CREATE TABLE RC_MESSAGE ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT, USERID TEXT NOT NULL, JOBNO TEXT NOT NULL, TEXT TEXT NOT NULL,"
    " CREATED REAL NOT NULL, SEEN INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX RC_MESSAGE_USER ON RC_MESSAGE (USERID, SEEN, ID);",
    // 4: immediate jobs are looked up before the others without scanning the whole queue.
    "CREATE INDEX RC_JOB_DUE_CODE ON RC_JOB (GENCODE, NEXT_RUN) WHERE NEXT_RUN IS NOT NULL;",
};
// Step i takes user_version from i to i+1, so the number of steps must equal kSchemaVersion: with
// four steps the current schema is version 4.
static_assert(sizeof(kMigrations) / sizeof(kMigrations[0]) == TReportStore::kSchemaVersion);

constexpr int64_t kMaxJobId = 99999999;  // eight decimal digits

}  // namespace

// Wraps a statement cached in the store by its SQL text; the destructor resets it and clears its
// bindings so the next TStatement with the same text starts fresh. Two live TStatements with the
// same text would share one sqlite3_stmt, which is why each lives in its own scope.
class TReportStore::TStatement {
public:
    TStatement(TReportStore& store, const std::string& sql) : fStore(store), fStmt(store.Prepared(sql)) {}
    ~TStatement() {
        sqlite3_reset(fStmt);
        sqlite3_clear_bindings(fStmt);
    }
    TStatement& Bind(int i, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as jobText.substr(0,
        // 8) may be bound.
        Check(sqlite3_bind_text(fStmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    TStatement& Bind(int i, int64_t value) {
        Check(sqlite3_bind_int64(fStmt, i, value));
        return *this;
    }
    TStatement& Bind(int i, double value) {
        Check(sqlite3_bind_double(fStmt, i, value));
        return *this;
    }
    // True while a row is available.
    bool Step() {
        // Any result besides a row or the end throws EStoreError through Fail with the
        // connection's error message, so callers only ever see true or false.
        const int rc = sqlite3_step(fStmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fStore.Fail("running a statement");
    }
    std::string Text(int col) const {
        // A NULL column gives an empty string; the length comes from sqlite3_column_bytes after
        // the text conversion, so embedded zero bytes are kept.
        const unsigned char* p = sqlite3_column_text(fStmt, col);
        return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(fStmt, col)) : std::string();
    }
    int64_t Int(int col) const { return sqlite3_column_int64(fStmt, col); }
    double Real(int col) const { return sqlite3_column_double(fStmt, col); }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) fStore.Fail("binding a value");
    }
    TReportStore& fStore;
    sqlite3_stmt* fStmt = nullptr;
};

// One transaction; rolled back unless committed. Writers take the write lock at the start, so
// two connections never deadlock upgrading a read lock. Inside the writer's batch a write is a
// savepoint: its failure undoes only itself, and the batch's COMMIT makes it durable.
class TReportStore::TTransaction {
public:
    // Inside a writer batch fInBatch is set and every transaction becomes the savepoint rc_write;
    // BEGIN IMMEDIATE takes the write lock at once, while a plain BEGIN defers locking until the
    // first read.
    TTransaction(TReportStore& store, bool write) : fStore(store), fSavepoint(store.fInBatch) {
        store.Exec(fSavepoint ? "SAVEPOINT rc_write" : write ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    // Leaving without Commit, by an early return or an exception, undoes the work: a savepoint is
    // rolled back and released, leaving the rest of the batch intact; otherwise the whole
    // transaction is rolled back. Errors here are ignored because a destructor must not throw.
    ~TTransaction() {
        if (fDone) return;
        if (fSavepoint)
            sqlite3_exec(fStore.fDb, "ROLLBACK TO rc_write; RELEASE rc_write", nullptr, nullptr, nullptr);
        else
            sqlite3_exec(fStore.fDb, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        fStore.Exec(fSavepoint ? "RELEASE rc_write" : "COMMIT");
        fDone = true;
    }

private:
    TReportStore& fStore;
    bool fSavepoint;
    bool fDone = false;
};

// ---- Group commit ----
//
// One writer connection per database file and process, used by one thread at a time: the leader.
// A caller queues its write; when no leader is at work it becomes the leader, takes everything
// queued, runs it in one transaction (each write in its own savepoint) and commits once. Writes
// queued meanwhile wait; when the leader is done, one of them leads the next batch with all of
// them, so writes arriving during a sync share the next sync, and a lone writer pays no hand-over
// to another thread. A caller returns only after the COMMIT holding its write returned
// (synchronous=FULL: the write-ahead log was synced). When the COMMIT fails, every write of the
// batch fails.
class TStoreWriter {
public:
    TStoreWriter(const std::string& fileName, int busyTimeoutMs)
        : fStore(fileName, busyTimeoutMs, TReportStore::TDirect::Yes) {}

    // The item lives on the caller's stack; the queue holds its address until a leader takes it,
    // and the caller returns only after a leader has marked it Done, so the pointer never outlives
    // the item.
    void Run(const std::function<void(TReportStore&)>& work) {
        TItem item;
        item.Work = &work;
        std::unique_lock<std::mutex> lock(fLock);
        fQueue.push_back(&item);
        // A caller whose item another leader took waits for Done; a caller that finds no leader
        // leads, even if its own item does not fit the batch: with 1500 items queued the first
        // batch takes 1024, and a caller among the other 476 leads the next pass.
        while (!item.Done) {
            if (fLeading) {
                fDone.wait(lock);
                continue;
            }
            fLeading = true;
            std::vector<TItem*> batch;
            while (!fQueue.empty() && batch.size() < kMaxBatch) {
                batch.push_back(fQueue.front());
                fQueue.pop_front();
            }
            // The lock is released during the batch so further callers can queue; they form the
            // next batch.
            lock.unlock();
            RunBatch(batch);
            lock.lock();
            for (TItem* done : batch) done->Done = true;
            ++fStats.Commits;
            fStats.Writes += batch.size();
            fLeading = false;
            fDone.notify_all();  // the finished return; one waiting with work left leads next
        }
        lock.unlock();
        // The error is rethrown in the caller's thread, so each caller sees only its own write's
        // failure or the failure of the COMMIT that held it.
        if (item.Error) std::rethrow_exception(item.Error);
    }

    TReportStore::TCommitStats Stats() {
        std::lock_guard<std::mutex> guard(fLock);
        return fStats;
    }

    // The writer of a file, shared by every store of this process on it.
    static std::shared_ptr<TStoreWriter> For(const std::string& fileName, int busyTimeoutMs) {
        // Writers are keyed by the file's real path, so different spellings of one file share a
        // writer; when realpath fails, for example before the file exists, the name as given is
        // the key. The map holds weak pointers, so a writer ends with the last store using it, and
        // the next store makes a new one with its own busy timeout.
        static std::mutex lock;
        static std::map<std::string, std::weak_ptr<TStoreWriter>> writers;
        std::string key = fileName;
        if (char* real = ::realpath(fileName.c_str(), nullptr)) {
            key = real;
            ::free(real);
        }
        std::lock_guard<std::mutex> guard(lock);
        std::shared_ptr<TStoreWriter> writer = writers[key].lock();
        if (!writer) {
            writer = std::make_shared<TStoreWriter>(fileName, busyTimeoutMs);
            writers[key] = writer;
        }
        return writer;
    }

private:
    struct TItem {
        const std::function<void(TReportStore&)>* Work = nullptr;
        std::exception_ptr Error;
        bool Done = false;
    };
    static constexpr size_t kMaxBatch = 1024;

    // If BEGIN IMMEDIATE fails, for example on a busy database, every item gets that error and
    // none of them runs.
    void RunBatch(std::vector<TItem*>& batch) {
        try {
            fStore.Exec("BEGIN IMMEDIATE");
        } catch (...) {
            for (TItem* item : batch) item->Error = std::current_exception();
            return;
        }
        fStore.fInBatch = true;
        // Each write's exception is kept for its own caller; a write that used TTransaction has
        // already undone its savepoint, so the rest of the batch can still commit.
        for (TItem* item : batch) {
            try {
                (*item->Work)(fStore);
            } catch (...) {
                item->Error = std::current_exception();
            }
        }
        fStore.fInBatch = false;
        try {
            fStore.Exec("COMMIT");
        } catch (...) {
            // A failed COMMIT rolls back the whole batch, and every item, including those that ran
            // without error, reports the commit's error.
            sqlite3_exec(fStore.fDb, "ROLLBACK", nullptr, nullptr, nullptr);
            const std::exception_ptr error = std::current_exception();
            for (TItem* item : batch) item->Error = error;
        }
    }

    TReportStore fStore;  // the writer connection; only the leader touches it
    std::mutex fLock;
    std::condition_variable fDone;
    std::deque<TItem*> fQueue;
    bool fLeading = false;
    TReportStore::TCommitStats fStats;
};

// An ordinary store: its own connection for reads plus the shared writer for the file. If finding
// the writer throws, the connection is closed here, since a constructor that throws runs no
// destructor.
TReportStore::TReportStore(const std::string& fileName, int busyTimeoutMs) : fFileName(fileName) {
    Open(busyTimeoutMs, kSchemaVersion);
    try {
        fWriter = TStoreWriter::For(fileName, busyTimeoutMs);
    } catch (...) {
        Close();
        throw;
    }
}

// Migrates only up to upToVersion and gets no writer, so its write methods run directly on this
// connection.
TReportStore::TReportStore(const std::string& fileName, int busyTimeoutMs, int upToVersion) : fFileName(fileName) {
    Open(busyTimeoutMs, upToVersion);
}

// The writer's own connection: fWriter stays null, so write methods called on it run their bodies
// instead of forwarding again.
TReportStore::TReportStore(const std::string& fileName, int busyTimeoutMs, TDirect) : fFileName(fileName) {
    Open(busyTimeoutMs, kSchemaVersion);
}

TReportStore::~TReportStore() { Close(); }

// Statements prepared on the connection keep a closed connection alive: finalize them first.
void TReportStore::Close() {
    for (auto& [sql, stmt] : fStatements) sqlite3_finalize(stmt);
    fStatements.clear();
    sqlite3_close_v2(fDb);
    fDb = nullptr;
}

// Stores without a writer report zero commits and writes.
TReportStore::TCommitStats TReportStore::CommitStats() const { return fWriter ? fWriter->Stats() : TCommitStats{}; }

// Without a writer the work runs at once on this connection, in its own transaction.
void TReportStore::Write(const std::function<void(TReportStore&)>& work) {
    if (fWriter)
        fWriter->Run(work);
    else
        work(*this);
}

// Statements are prepared once per SQL text and kept until Close; the key is the exact text, so
// queries built by concatenation are cached once per distinct text.
sqlite3_stmt* TReportStore::Prepared(const std::string& sql) {
    auto it = fStatements.find(sql);
    if (it != fStatements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(fDb, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) Fail("preparing a statement");
    fStatements.emplace(sql, stmt);
    return stmt;
}

void TReportStore::Fail(const std::string& what) {
    // With no connection handle, the only cause is that opening could not allocate one.
    const std::string reason = fDb ? sqlite3_errmsg(fDb) : "out of memory";
    throw EStoreError("the server store: " + what + " failed: " + reason, fFileName);
}

void TReportStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(fDb, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string reason = error ? error : sqlite3_errmsg(fDb);
        sqlite3_free(error);
        throw EStoreError("the server store: " + reason, fFileName);
    }
}

// Runs one statement in a write transaction and answers whether it changed any row, so deleting or
// updating a missing key gives false.
bool TReportStore::ChangeRows(const std::string& sql, const std::function<void(TStatement&)>& bind) {
    TTransaction t(*this, true);
    TStatement s(*this, sql);
    bind(s);
    s.Step();
    const bool changed = sqlite3_changes(fDb) > 0;
    t.Commit();
    return changed;
}

void TReportStore::Open(int busyTimeoutMs, int upToVersion) {
    // NOMUTEX leaves serialising to the caller: each store must be used by one thread at a time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // sqlite3_open_v2 may hand back a connection even when it fails; it is closed here, and a null
    // handle means allocation failed.
    if (sqlite3_open_v2(fFileName.c_str(), &fDb, flags, nullptr) != SQLITE_OK) {
        const std::string reason = fDb ? sqlite3_errmsg(fDb) : "out of memory";
        sqlite3_close_v2(fDb);
        fDb = nullptr;
        throw EStoreError("cannot open the server store: " + reason +
                              "; check that the data folder exists and is writable",
                          fFileName);
    }
    try {
        sqlite3_busy_timeout(fDb, busyTimeoutMs);
        sqlite3_extended_result_codes(fDb, 1);
        // WAL lets readers go on reading while the writer commits.
        Exec("PRAGMA journal_mode=WAL");
        // FULL: an acknowledged write survives a power loss too, not only a crash of the process.
        Exec("PRAGMA synchronous=FULL");
        Exec("PRAGMA foreign_keys=ON");
        Migrate(upToVersion);
    } catch (...) {
        Close();
        throw;
    }
}

// A new, empty file reports user_version 0, so migration starts with the first step.
int TReportStore::SchemaVersion() {
    TStatement s(*this, "PRAGMA user_version");
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

void TReportStore::Migrate(int upToVersion) {
    // Usually the store is current: a read says so without waiting for the write lock (every
    // connection of the daemon opens a store).
    const int current = SchemaVersion();
    // A store newer than this code falls through to the loop, which reports it under the write
    // lock.
    if (current >= upToVersion && current <= kSchemaVersion) return;
    // One step per transaction: a file at version 2 asked for 4 runs the step at index 2 and
    // commits version 3, then index 3 and version 4, then finds version 4 and returns. A failure
    // between steps leaves a complete earlier version to resume from.
    for (;;) {
        // Another process may be migrating the same file: decide under the write lock.
        TTransaction t(*this, true);
        const int version = SchemaVersion();
        if (version > kSchemaVersion)
            throw EStoreError("the server store has schema version " + std::to_string(version) +
                                  ", newer than this server understands (" + std::to_string(kSchemaVersion) +
                                  "); run the newer server or restore an older copy of the store",
                              fFileName);
        if (version >= upToVersion) {
            t.Commit();
            return;
        }
        Exec(kMigrations[version]);
        Exec(("PRAGMA user_version=" + std::to_string(version + 1)).c_str());
        t.Commit();
    }
}

// ---- Schemes ----

TReportStore::TInsertResult TReportStore::InsertScheme(const TSchemeRecord& r, bool replace) {
    // On an ordinary store the call is forwarded to the writer's store, whose fWriter is null, so
    // the body below runs there, inside a savepoint of the batch.
    if (fWriter) return OnWriter<TInsertResult>([&](TReportStore& w) { return w.InsertScheme(r, replace); });
    TTransaction t(*this, true);
    bool exists;
    {
        TStatement s(*this, "SELECT 1 FROM RC_SCHEME WHERE CREATOR=?1 AND PROGRAMME=?2 AND NCONDITION=?3");
        s.Bind(1, r.CREATOR).Bind(2, r.PROGRAMME).Bind(3, r.NCONDITION);
        exists = s.Step();
    }
    // Returning here without Commit ends the transaction having written nothing.
    if (exists && !replace) return TInsertResult::Exists;
    TStatement s(*this,
                 "INSERT OR REPLACE INTO RC_SCHEME (NCONDITION, CREATOR, PROGRAMME, SCONDITION, VCONDITION, CREATE_DATE)"
                 " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    s.Bind(1, r.NCONDITION).Bind(2, r.CREATOR).Bind(3, r.PROGRAMME).Bind(4, r.SCONDITION).Bind(5, r.VCONDITION)
        .Bind(6, r.CREATE_DATE);
    s.Step();
    t.Commit();
    return exists ? TInsertResult::Replaced : TInsertResult::Inserted;
}

bool TReportStore::DeleteScheme(const std::string& name, const std::string& user, const std::string& program) {
    if (fWriter) return OnWriter<bool>([&](TReportStore& w) { return w.DeleteScheme(name, user, program); });
    return ChangeRows("DELETE FROM RC_SCHEME WHERE CREATOR=?1 AND PROGRAMME=?2 AND NCONDITION=?3",
                      [&](TStatement& s) { s.Bind(1, user).Bind(2, program).Bind(3, name); });
}

TReportStore::TRenameResult TReportStore::RenameScheme(const std::string& oldName, const std::string& newName,
                                                       const std::string& user, const std::string& program) {
    if (fWriter) return OnWriter<TRenameResult>([&](TReportStore& w) {
        return w.RenameScheme(oldName, newName, user, program);
    });
    TTransaction t(*this, true);
    auto exists = [&](const std::string& name) {
        TStatement s(*this, "SELECT 1 FROM RC_SCHEME WHERE CREATOR=?1 AND PROGRAMME=?2 AND NCONDITION=?3");
        s.Bind(1, user).Bind(2, program).Bind(3, name);
        return s.Step();
    };
    if (!exists(oldName)) return TRenameResult::NotFound;
    // Renaming to the same name is reported as Renamed once the scheme exists, without writing.
    if (oldName == newName) {
        t.Commit();
        return TRenameResult::Renamed;
    }
    // The target is checked in the same write transaction as the update, so no other writer can
    // create it in between.
    if (exists(newName)) return TRenameResult::TargetExists;
    TStatement s(*this, "UPDATE RC_SCHEME SET NCONDITION=?4 WHERE CREATOR=?1 AND PROGRAMME=?2 AND NCONDITION=?3");
    s.Bind(1, user).Bind(2, program).Bind(3, oldName).Bind(4, newName);
    s.Step();
    t.Commit();
    return TRenameResult::Renamed;
}

std::vector<TSchemeRecord> TReportStore::LoadSchemes(const std::string& user, const std::string& program) {
    TTransaction t(*this, false);
    std::vector<TSchemeRecord> out;
    TStatement s(*this,
                 "SELECT NCONDITION, CREATOR, PROGRAMME, SCONDITION, VCONDITION, CREATE_DATE FROM RC_SCHEME"
                 " WHERE CREATOR=?1 AND PROGRAMME=?2 ORDER BY NCONDITION");
    s.Bind(1, user).Bind(2, program);
    while (s.Step())
        out.push_back({s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5)});
    t.Commit();
    return out;
}

// ---- Rights ----

TReportStore::TRightsAnswer TReportStore::FindRights(const std::string& db, const std::string& user,
                                                     const std::string& program, const std::string& fullRights,
                                                     const std::string& noRights) {
    TTransaction t(*this, false);
    TRightsAnswer answer;
    {
        // Most specific first: an exact database beats "*", then an exact program beats "*".
        TStatement s(*this,
                     "SELECT RIGHTS FROM RC_RIGHTS WHERE USERID=?1 AND DBNAME IN (?2, '*') AND PROGRAMID IN (?3, '*')"
                     " ORDER BY (DBNAME='*'), (PROGRAMID='*') LIMIT 1");
        // With rows for a user at (DB1, *) and (*, P), asking for DB1 and P picks (DB1, *), since
        // DBNAME='*' is false for it and false sorts first.
        s.Bind(1, user).Bind(2, db).Bind(3, program);
        if (s.Step()) {
            answer.Rights = s.Text(0);
            answer.Explicit = true;
        }
    }
    // Without a matching row, a store holding any rights row at all gives noRights; only a store
    // with no rights rows gives fullRights. Explicit stays false in both cases.
    if (!answer.Explicit) {
        TStatement s(*this, "SELECT 1 FROM RC_RIGHTS LIMIT 1");
        answer.Rights = s.Step() ? noRights : fullRights;
    }
    t.Commit();
    return answer;
}

void TReportStore::SetRights(const std::string& db, const std::string& user, const std::string& program,
                             const std::string& rights) {
    if (fWriter) return Write([&](TReportStore& w) { w.SetRights(db, user, program, rights); });
    TTransaction t(*this, true);
    TStatement s(*this, "INSERT OR REPLACE INTO RC_RIGHTS (DBNAME, USERID, PROGRAMID, RIGHTS) VALUES (?1, ?2, ?3, ?4)");
    s.Bind(1, db).Bind(2, user).Bind(3, program).Bind(4, rights);
    s.Step();
    t.Commit();
}

bool TReportStore::DeleteRights(const std::string& db, const std::string& user, const std::string& program) {
    if (fWriter) return OnWriter<bool>([&](TReportStore& w) { return w.DeleteRights(db, user, program); });
    return ChangeRows("DELETE FROM RC_RIGHTS WHERE DBNAME=?1 AND USERID=?2 AND PROGRAMID=?3",
                      [&](TStatement& s) { s.Bind(1, db).Bind(2, user).Bind(3, program); });
}

// ---- Jobs ----

std::string TReportStore::InsertJob(TJobRecord& r) {
    if (fWriter) return OnWriter<std::string>([&](TReportStore& w) { return w.InsertJob(r); });
    // NEXT_RUN is stored as NULL unless NextRun is positive, so a job inserted with NextRun 0 is
    // never claimed.
    TTransaction t(*this, true);
    {
        TStatement s(*this,
                     "INSERT INTO RC_JOB (ORIGIN, PROGRAMID, USERID, COMPANYID, DBNAME, SERVERCLASS, JOBKIND, GENCODE,"
                     " RUNTIME, PERIODIC, COMPUTER, REQUEST, PERIOD, DYNFIELDS, STATUS, MESSAGES, STATUS_TIME, CREATED,"
                     " NEXT_RUN) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17,"
                     " ?18, CASE WHEN ?19 > 0 THEN ?19 END)");
        s.Bind(1, r.Origin).Bind(2, r.ProgramID).Bind(3, r.UserID).Bind(4, r.CompanyID).Bind(5, r.DbName)
            .Bind(6, r.ServerClass).Bind(7, r.JobKind).Bind(8, int64_t{r.GenerationCode}).Bind(9, r.RunTime)
            .Bind(10, int64_t{r.Periodic ? 1 : 0}).Bind(11, r.Computer).Bind(12, r.RequestJson).Bind(13, r.PeriodJson)
            .Bind(14, r.DynamicJson).Bind(15, r.Status).Bind(16, r.Messages).Bind(17, r.StatusTime)
            .Bind(18, r.Created).Bind(19, r.NextRun);
        s.Step();
    }
    // The new row's id gives its job number: id 42 becomes "00000042". Past 99999999 the throw
    // leaves the transaction uncommitted, so the inserted row is undone.
    const int64_t id = sqlite3_last_insert_rowid(fDb);
    r.Id = id;
    if (id > kMaxJobId)
        throw EStoreError("the eight-digit job numbers are used up; archive the job table and start a new store",
                          fFileName);
    char number[24];
    std::snprintf(number, sizeof number, "%08lld", static_cast<long long>(id));
    TStatement s(*this, "UPDATE RC_JOB SET JOBNO=?1 WHERE ID=?2");
    s.Bind(1, std::string(number)).Bind(2, id);
    s.Step();
    t.Commit();
    r.JobNo = number;
    return r.JobNo;
}

bool TReportStore::UpdateJobStatus(const std::string& jobText, const std::string& status,
                                   const std::string& messages, double time) {
    if (fWriter) return OnWriter<bool>([&](TReportStore& w) {
        return w.UpdateJobStatus(jobText, status, messages, time);
    });
    // Only the first eight characters of jobText are compared, so a job number followed by more
    // text still matches.
    return ChangeRows("UPDATE RC_JOB SET STATUS=?2, MESSAGES=?3, STATUS_TIME=?4 WHERE JOBNO=?1", [&](TStatement& s) {
        s.Bind(1, jobText.substr(0, 8)).Bind(2, status).Bind(3, messages).Bind(4, time);
    });
}

namespace {
// ReadJob reads these columns by position, so the order here and there must agree; a job with
// NEXT_RUN NULL reads as NextRun 0.
const char* const kJobColumns =
    "SELECT JOBNO, ORIGIN, PROGRAMID, USERID, COMPANYID, DBNAME, SERVERCLASS, JOBKIND, GENCODE, RUNTIME, PERIODIC,"
    " COMPUTER, REQUEST, PERIOD, DYNFIELDS, STATUS, MESSAGES, STATUS_TIME, CREATED, ID, RUNS, IFNULL(NEXT_RUN, 0),"
    " STARTED, FINISHED, OUTPUT FROM RC_JOB ";
}

TJobRecord TReportStore::ReadJob(const TStatement& s) {
    TJobRecord j;
    j.JobNo = s.Text(0);
    j.Origin = s.Text(1);
    j.ProgramID = s.Text(2);
    j.UserID = s.Text(3);
    j.CompanyID = s.Text(4);
    j.DbName = s.Text(5);
    j.ServerClass = s.Text(6);
    j.JobKind = s.Text(7);
    j.GenerationCode = static_cast<int>(s.Int(8));
    j.RunTime = s.Real(9);
    j.Periodic = s.Int(10) != 0;
    j.Computer = s.Text(11);
    j.RequestJson = s.Text(12);
    j.PeriodJson = s.Text(13);
    j.DynamicJson = s.Text(14);
    j.Status = s.Text(15);
    j.Messages = s.Text(16);
    j.StatusTime = s.Real(17);
    j.Created = s.Real(18);
    j.Id = s.Int(19);
    j.Runs = static_cast<int>(s.Int(20));
    j.NextRun = s.Real(21);
    j.Started = s.Real(22);
    j.Finished = s.Real(23);
    j.Output = s.Text(24);
    return j;
}

std::optional<TJobRecord> TReportStore::FindJob(const std::string& jobText) {
    TTransaction t(*this, false);
    TStatement s(*this, (std::string(kJobColumns) + "WHERE JOBNO=?1").c_str());
    s.Bind(1, jobText.substr(0, 8));
    std::optional<TJobRecord> out;
    if (s.Step()) out = ReadJob(s);
    t.Commit();
    return out;
}

std::vector<TJobRecord> TReportStore::ListJobs(const std::string& user, const std::string& program, int limit) {
    TTransaction t(*this, false);
    // An empty user or program matches all; the newest jobs come first, at most limit of them.
    TStatement s(*this, (std::string(kJobColumns) +
                         "WHERE (?1='' OR USERID=?1) AND (?2='' OR PROGRAMID=?2) ORDER BY ID DESC LIMIT ?3")
                            .c_str());
    s.Bind(1, user).Bind(2, program).Bind(3, int64_t{limit});
    std::vector<TJobRecord> out;
    while (s.Step()) out.push_back(ReadJob(s));
    t.Commit();
    return out;
}

// ---- Scheduling ----

std::vector<TJobRecord> TReportStore::ClaimDueJobs(const std::string& owner, double now, double leaseUntil,
                                                   int limit) {
    if (fWriter) return OnWriter<std::vector<TJobRecord>>([&](TReportStore& w) {
        return w.ClaimDueJobs(owner, now, leaseUntil, limit);
    });
    // Selection and lease are written in one write transaction, so two schedulers sharing the
    // store never claim the same job together.
    TTransaction t(*this, true);
    std::vector<TJobRecord> due;
    // Immediate jobs first, then the rest; each in due order along its index.
    for (const char* which : {"GENCODE = 1", "GENCODE <> 1"}) {
        // Immediate jobs (GENCODE 1) fill the limit first: with limit 5 and 2 immediate jobs due,
        // the second query asks for at most 3 others.
        if (static_cast<int>(due.size()) >= limit) break;
        // LEASE_UNTIL < now admits jobs never leased (0) and jobs whose lease expired, which is
        // how a run left by a scheduler that died is taken up again.
        TStatement s(*this, std::string(kJobColumns) + "WHERE " + which +
                                " AND NEXT_RUN IS NOT NULL AND NEXT_RUN <= ?1 AND LEASE_UNTIL < ?1"
                                " ORDER BY NEXT_RUN, ID LIMIT ?2");
        s.Bind(1, now).Bind(2, int64_t{limit - static_cast<int>(due.size())});
        while (s.Step()) due.push_back(ReadJob(s));
    }
    for (TJobRecord& j : due) {
        TStatement s(*this,
                     "UPDATE RC_JOB SET LEASE_OWNER=?2, LEASE_UNTIL=?3, STATUS='RUNNING', STATUS_TIME=?4, STARTED=?4"
                     " WHERE ID=?1");
        s.Bind(1, j.Id).Bind(2, owner).Bind(3, leaseUntil).Bind(4, now);
        s.Step();
        // The returned records are updated to match their rows, so the caller sees RUNNING and the
        // claim time as Started.
        j.Status = "RUNNING";
        j.Started = now;
    }
    t.Commit();
    return due;
}

bool TReportStore::RenewLease(const std::string& jobNo, const std::string& owner, double leaseUntil) {
    if (fWriter) return OnWriter<bool>([&](TReportStore& w) { return w.RenewLease(jobNo, owner, leaseUntil); });
    // Only the lease owner can extend it; false means another scheduler holds the job or its run
    // was completed, which clears the owner.
    return ChangeRows("UPDATE RC_JOB SET LEASE_UNTIL=?3 WHERE JOBNO=?1 AND LEASE_OWNER=?2",
                      [&](TStatement& s) { s.Bind(1, jobNo).Bind(2, owner).Bind(3, leaseUntil); });
}

bool TReportStore::CompleteRun(const TRunRecord& run, const std::string& owner, double nextRun,
                               const std::vector<TMessageRecord>& messages) {
    if (fWriter) return OnWriter<bool>([&](TReportStore& w) { return w.CompleteRun(run, owner, nextRun, messages); });
    TTransaction t(*this, true);
    int64_t id = 0;
    {
        // The lease must still be ours and the run must be the next one: recording run 3 needs
        // RUNS at 2.
        TStatement s(*this, "SELECT ID FROM RC_JOB WHERE JOBNO=?1 AND LEASE_OWNER=?2 AND RUNS=?3");
        s.Bind(1, run.JobNo).Bind(2, owner).Bind(3, int64_t{run.RunNo - 1});
        if (!s.Step()) return false;  // the lease was lost or the run is recorded
        id = s.Int(0);
    }
    {
        TStatement s(*this,
                     "INSERT OR IGNORE INTO RC_RUN (JOBID, RUNNO, SCHEDULED, STARTED, FINISHED, STATUS, OUTPUT, MESSAGES)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        s.Bind(1, id).Bind(2, int64_t{run.RunNo}).Bind(3, run.Scheduled).Bind(4, run.Started).Bind(5, run.Finished)
            .Bind(6, run.Status).Bind(7, run.Output).Bind(8, run.Messages);
        s.Step();
        // A run already in RC_RUN inserts nothing; returning without Commit rolls the whole
        // transaction back.
        if (sqlite3_changes(fDb) == 0) return false;
    }
    {
        // The lease is cleared together with the status; a nextRun of 0 or less stores NULL, so
        // the job is not due again.
        TStatement s(*this,
                     "UPDATE RC_JOB SET RUNS=?2, STATUS=?3, MESSAGES=?4, STATUS_TIME=?5, FINISHED=?5, OUTPUT=?6,"
                     " NEXT_RUN=CASE WHEN ?7 > 0 THEN ?7 END, LEASE_OWNER='', LEASE_UNTIL=0 WHERE ID=?1");
        s.Bind(1, id).Bind(2, int64_t{run.RunNo}).Bind(3, run.Status).Bind(4, run.Messages).Bind(5, run.Finished)
            .Bind(6, run.Output).Bind(7, nextRun);
        s.Step();
    }
    // The on-screen messages are inserted in the same transaction, so they exist only if the run
    // was recorded.
    for (const TMessageRecord& m : messages) {
        TStatement s(*this, "INSERT INTO RC_MESSAGE (USERID, JOBNO, TEXT, CREATED) VALUES (?1, ?2, ?3, ?4)");
        s.Bind(1, m.UserID).Bind(2, m.JobNo).Bind(3, m.Text).Bind(4, m.Created);
        s.Step();
    }
    t.Commit();
    return true;
}

std::vector<TRunRecord> TReportStore::ListRuns(const std::string& jobNo) {
    TTransaction t(*this, false);
    TStatement s(*this,
                 "SELECT J.JOBNO, R.RUNNO, R.SCHEDULED, R.STARTED, R.FINISHED, R.STATUS, R.OUTPUT, R.MESSAGES"
                 " FROM RC_RUN R JOIN RC_JOB J ON J.ID = R.JOBID WHERE J.JOBNO=?1 ORDER BY R.RUNNO");
    // Runs are found through the first eight characters of the job number and listed in run order.
    s.Bind(1, jobNo.substr(0, 8));
    std::vector<TRunRecord> out;
    while (s.Step())
        out.push_back({s.Text(0), static_cast<int>(s.Int(1)), s.Real(2), s.Real(3), s.Real(4), s.Text(5), s.Text(6),
                       s.Text(7)});
    t.Commit();
    return out;
}

std::vector<TMessageRecord> TReportStore::TakeMessages(const std::string& user, int limit) {
    if (fWriter) return OnWriter<std::vector<TMessageRecord>>([&](TReportStore& w) {
        return w.TakeMessages(user, limit);
    });
    // Selected messages are marked seen in the same write transaction, so each is handed out once
    // even when two callers ask at the same time.
    TTransaction t(*this, true);
    std::vector<TMessageRecord> out;
    {
        TStatement s(*this,
                     "SELECT ID, USERID, JOBNO, TEXT, CREATED FROM RC_MESSAGE WHERE USERID=?1 AND SEEN=0 ORDER BY ID"
                     " LIMIT ?2");
        s.Bind(1, user).Bind(2, int64_t{limit});
        while (s.Step()) out.push_back({s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Real(4)});
    }
    for (const TMessageRecord& m : out) {
        TStatement s(*this, "UPDATE RC_MESSAGE SET SEEN=1 WHERE ID=?1");
        s.Bind(1, m.Id);
        s.Step();
    }
    t.Commit();
    return out;
}

}  // namespace rcs

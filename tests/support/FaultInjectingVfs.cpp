#include "FaultInjectingVfs.h"

#include "engine/FileUtils.h"

#include <sqlite3.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace sprout::test {
namespace {

using kFault = FaultInjectingVfs::kFault;

std::atomic<bool> g_armed{false};
std::atomic<int> g_fault{0};
std::atomic<int> g_target{0};
std::atomic<int> g_count{0};
std::atomic<bool> g_fired{false};
sqlite3_vfs* g_real = nullptr;

// SQLite allocates szOsFile bytes for a file and passes them around as sqlite3_file*. `base` must
// stay the first member, because the casts between the two pointer types rely on both having the
// same address.
struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;  // lives right after this struct, in the same allocation
};

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file)->real; }

// SQLITE_OK to go on, or the error the operation returns. `isWrite` tells a write from a sync.
int strike(bool isWrite) {
    if (!g_armed.load()) return SQLITE_OK;
    // Counting starts at 1: with a target of 3, two operations pass and the third is struck. A
    // target of 0 is never met, so such a run just counts.
    const int n = ++g_count;
    const auto fault = static_cast<kFault>(g_fault.load());
    // A full disk stays full: after the strike every later write fails too, while syncs succeed
    // because they need no new space. An I/O error happens once, and the operations after it pass.
    if (fault == kFault::kDiskFull && g_fired.load()) return isWrite ? SQLITE_FULL : SQLITE_OK;
    if (n != g_target.load()) return SQLITE_OK;
    g_fired = true;
    switch (fault) {
        // SIGKILL cannot be caught, so no destructor or rollback runs and the files stay as the
        // earlier operations left them. The struck operation itself has not reached the real file.
        case kFault::kKill: kill(getpid(), SIGKILL); _exit(137);  // not reached
        case kFault::kDiskFull: return isWrite ? SQLITE_FULL : SQLITE_IOERR_FSYNC;
        case kFault::kIoError: break;
    }
    return isWrite ? SQLITE_IOERR_WRITE : SQLITE_IOERR_FSYNC;
}

// The game's own files (engine::FileUtils' atomic writes and removals) fail and die at the same count as the
// database's writes and syncs, so a sweep over an operation that does both reaches every point of it.
bool fileStepAllowed(engine::FileUtils::kDiskStep step) {
    // A full disk still lets a file be removed.
    const bool isWrite = step == engine::FileUtils::kDiskStep::kWrite || step == engine::FileUtils::kDiskStep::kRename;
    return strike(isWrite) == SQLITE_OK;
}

int xClose(sqlite3_file* f) {
    sqlite3_file* real = realOf(f);
    // The real file has no methods if its open did not complete, and then there is nothing to
    // close.
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    // The strike comes before the forwarding, so a failed write leaves none of its bytes in the
    // file.
    if (int rc = strike(true)) return rc;
    return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
int xSync(sqlite3_file* f, int flags) {
    if (int rc = strike(false)) return rc;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int xLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int xUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
}

// One table per version the real file may offer; the shared-memory and fetch entries only where it has them.
sqlite3_io_methods methodsFor(int version) {
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = xClose;
    m.xRead = xRead;
    m.xWrite = xWrite;
    m.xTruncate = xTruncate;
    m.xSync = xSync;
    m.xFileSize = xFileSize;
    m.xLock = xLock;
    m.xUnlock = xUnlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = xFileControl;
    m.xSectorSize = xSectorSize;
    m.xDeviceCharacteristics = xDeviceCharacteristics;
    if (version >= 2) {
        m.xShmMap = xShmMap;
        m.xShmLock = xShmLock;
        m.xShmBarrier = xShmBarrier;
        m.xShmUnmap = xShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = xFetch;
        m.xUnfetch = xUnfetch;
    }
    return m;
}
const sqlite3_io_methods kMethods1 = methodsFor(1);
const sqlite3_io_methods kMethods2 = methodsFor(2);
const sqlite3_io_methods kMethods3 = methodsFor(3);

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* wrapper = reinterpret_cast<FaultFile*>(file);
    // The real file's state begins right behind the wrapper, in the extra bytes that install()
    // adds to szOsFile.
    wrapper->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(FaultFile));
    wrapper->real->pMethods = nullptr;
    // The real VFS gets itself as first argument, not the wrapper, as it may keep private data
    // there.
    const int rc = g_real->xOpen(g_real, name, wrapper->real, flags, outFlags);
    if (rc != SQLITE_OK || wrapper->real->pMethods == nullptr) {
        // Null methods tell SQLite that the file is not open, so it will not call xClose on it.
        file->pMethods = nullptr;
        return rc;
    }
    const int version = wrapper->real->pMethods->iVersion;
    // A real file of version 2 gets kMethods2, with shared memory but no fetch; one newer than 3
    // is offered as version 3.
    file->pMethods = version >= 3 ? &kMethods3 : version == 2 ? &kMethods2 : &kMethods1;
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void xDlError(sqlite3_vfs*, int size, char* out) { g_real->xDlError(g_real, size, out); }
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_real->xDlSym(g_real, handle, symbol); }
void xDlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int xRandomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int xSleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int xCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int xGetLastError(sqlite3_vfs*, int size, char* out) {
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, size, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

}  // namespace

void FaultInjectingVfs::install() {
    static sqlite3_vfs vfs{};
    if (g_real) return;
    sqlite3_initialize();
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real) std::abort();
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_real->szOsFile;
    vfs.mxPathname = g_real->mxPathname;
    vfs.zName = "sprout-fault";
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    vfs.xAccess = xAccess;
    vfs.xFullPathname = xFullPathname;
    vfs.xDlOpen = xDlOpen;
    vfs.xDlError = xDlError;
    vfs.xDlSym = xDlSym;
    vfs.xDlClose = xDlClose;
    vfs.xRandomness = xRandomness;
    vfs.xSleep = xSleep;
    vfs.xCurrentTime = xCurrentTime;
    vfs.xGetLastError = xGetLastError;
    vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK) std::abort();
    engine::FileUtils::setFaultHookForTesting(fileStepAllowed);
}

void FaultInjectingVfs::arm(kFault fault, int n) {
    // Disarmed first and armed last, so an operation that starts in between passes uncounted
    // instead of meeting half-set values.
    g_armed = false;
    g_fault = static_cast<int>(fault);
    g_target = n;
    g_count = 0;
    g_fired = false;
    g_armed = true;
}

void FaultInjectingVfs::disarm() {
    g_armed = false;
    // The count is cleared here, so read getOperationCount() before disarming; hasFired() keeps
    // its answer until the next arm().
    g_count = 0;
}

int FaultInjectingVfs::getOperationCount() { return g_count.load(); }
bool FaultInjectingVfs::hasFired() { return g_fired.load(); }

const char* faultName(FaultInjectingVfs::kFault fault) {
    switch (fault) {
        case FaultInjectingVfs::kFault::kIoError: return "I/O error";
        case FaultInjectingVfs::kFault::kDiskFull: return "disk full";
        case FaultInjectingVfs::kFault::kKill: return "kill";
    }
    return "?";
}

}  // namespace sprout::test

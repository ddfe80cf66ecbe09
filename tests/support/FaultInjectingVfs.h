// A test-only SQLite VFS that wraps the default one and fails the N-th write or sync after it is armed: with an
// I/O error once, with "disk full" from then on, or by killing the process there (SIGKILL, so nothing of the
// process runs after it: for a child made to die mid-save). Installed as the default VFS, so every connection the
// game opens goes through it; disarmed it passes everything straight through.
//
// The way SQLite tests itself: a test arms a fault at N = 1, 2, 3 ... over one operation (a save, an import) and
// checks after each what is left on disk, until the operation runs to its end before the N-th write or sync.
// The game's own file writes (engine::FileUtils: each write, sync, rename and removal) count and fail with the
// database's, so a sweep over a data transfer's restore reaches every point of it. Counters are atomic; the test's
// own thread arms and reads them.
#pragma once

namespace sprout::test {

class FaultInjectingVfs {
public:
    enum class kFault {
        kIoError,   // the N-th write or sync returns SQLITE_IOERR once; later ones go through
        kDiskFull,  // the N-th write returns SQLITE_FULL, and so does every write after it until disarmed
        kKill,      // the process is killed at the N-th write or sync, before it reaches the file
    };

    // Registers the VFS as the default one (once per process).
    static void install();
    // The N-th write or sync from now (1-based) fails as `fault`.
    static void arm(kFault fault, int n);
    // Passes everything through again.
    static void disarm();
    // Writes and syncs since the last arm() or disarm().
    static int getOperationCount();
    // Whether the armed fault has struck.
    static bool hasFired();
};

const char* faultName(FaultInjectingVfs::kFault fault);

}  // namespace sprout::test

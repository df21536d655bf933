/*
 * Wraps SQLite's default VFS so that tests can make writes fail, limit disk space, force read-only
 * opens and react when a connection waits for a lock. Constructing a FaultVfs registers it as the
 * default, and files opened from then on get a FaultFile whose methods forward to the real file
 * behind it. The FaultVfs setters change one global state, which the callbacks consult before or
 * after forwarding. Because that state is shared, just one instance may exist at a time, and its
 * destructor makes the previous VFS the default again.
 */
#include "fault_vfs.h"

#include <filesystem>
#include <mutex>

namespace tallowmere::data::testing {

namespace {

// The state of the one live instance, shared with SQLite's C callbacks (the
// store's worker thread calls them too).
struct State {
  sqlite3_vfs* real = nullptr;
  // Zero lets writes through; any other value is the SQLite result code that xWrite returns
  // instead of writing.
  std::atomic<int> failCode{0};
  // A mask of SQLITE_OPEN_* file-type bits; files opened with one of them are forced to read-only.
  // Zero turns this off.
  std::atomic<int> readOnlyKind{0};
  std::atomic<bool> readOnlyFolder{false};
  std::atomic<int64_t> refused{0};
  std::mutex spaceMutex;
  // Bytes that files may still grow by, or -1 for no limit. Guarded by spaceMutex because checking
  // and subtracting must happen as one step.
  int64_t freeSpace = -1;
  // Called on whichever thread is about to sleep; an empty function means no callback.
  std::function<void()> onWait;
};
State state;

// SQLite only knows the address of base, so base has to stay the first member for the casts
// between the two types to work.
struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;  // lives right after this struct, in SQLite's allocation
};

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file)->real; }
const sqlite3_io_methods& methodsOf(sqlite3_file* file) { return *realOf(file)->pMethods; }

int64_t sizeOf(sqlite3_file* real) {
  sqlite3_int64 size = 0;
  // A size that cannot be read counts as 0, so a write to such a file is charged for its full end
  // offset.
  return real->pMethods->xFileSize(real, &size) == SQLITE_OK ? size : 0;
}

// Takes the growth from the free space; false when it does not fit.
bool takeSpace(int64_t growth) {
  std::lock_guard lock(state.spaceMutex);
  // Overwriting existing bytes gives zero or negative growth and costs nothing, so it succeeds
  // even with no space left.
  if (state.freeSpace < 0 || growth <= 0) return true;
  // A write that does not fit takes nothing, so a smaller one may still succeed afterwards.
  if (growth > state.freeSpace) return false;
  state.freeSpace -= growth;
  return true;
}

void giveSpace(int64_t bytes) {
  std::lock_guard lock(state.spaceMutex);
  // The limit check matters: adding 4096 to the -1 that means unlimited would turn it into a limit
  // of 4095 bytes.
  if (state.freeSpace >= 0 && bytes > 0) state.freeSpace += bytes;
}

int xClose(sqlite3_file* f) { return methodsOf(f).xClose(realOf(f)); }
int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return methodsOf(f).xRead(realOf(f), buffer, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  // The forced failure comes first, so a write refused here uses up no free space.
  if (int code = state.failCode.load()) {
    ++state.refused;
    return code;
  }
  sqlite3_file* real = realOf(f);
  // Only growth past the current end is charged. In a file of 8192 bytes, writing 4096 at offset
  // 8192 costs 4096, while the same write at offset 4096 costs nothing.
  if (!takeSpace(offset + amount - sizeOf(real))) {
    ++state.refused;
    return SQLITE_FULL;
  }
  return methodsOf(f).xWrite(real, buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  sqlite3_file* real = realOf(f);
  // Has to be read before truncating, as the difference to the new size is the space given back.
  const int64_t before = sizeOf(real);
  int rc = methodsOf(f).xTruncate(real, size);
  if (rc == SQLITE_OK) giveSpace(before - size);
  return rc;
}
int xSync(sqlite3_file* f, int flags) { return methodsOf(f).xSync(realOf(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return methodsOf(f).xFileSize(realOf(f), size);
}
int xLock(sqlite3_file* f, int level) { return methodsOf(f).xLock(realOf(f), level); }
int xUnlock(sqlite3_file* f, int level) { return methodsOf(f).xUnlock(realOf(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
  return methodsOf(f).xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
  return methodsOf(f).xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file* f) { return methodsOf(f).xSectorSize(realOf(f)); }
int xDeviceCharacteristics(sqlite3_file* f) {
  return methodsOf(f).xDeviceCharacteristics(realOf(f));
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  // WAL mode needs a shared-memory file beside the database, so refusing the mapping imitates a
  // folder where that file cannot be created.
  if (state.readOnlyFolder) return SQLITE_CANTOPEN;
  return methodsOf(f).xShmMap(realOf(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return methodsOf(f).xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { methodsOf(f).xShmBarrier(realOf(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
  return methodsOf(f).xShmUnmap(realOf(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return methodsOf(f).xFetch(realOf(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return methodsOf(f).xUnfetch(realOf(f), offset, page);
}

// Version 3 like the platform's own; the shared-memory and memory-map calls
// are only made when the real file offers them.
const sqlite3_io_methods kMethods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* wrapper = reinterpret_cast<FaultFile*>(file);
  // The real file object starts right behind the wrapper. The room for it comes from szOsFile,
  // which the constructor sets to the sum of both sizes.
  wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
  // Cleared first so that the test after xOpen sees null unless the real VFS has set its methods.
  wrapper->real->pMethods = nullptr;
  const int kind = state.readOnlyKind.load();
  if (state.readOnlyFolder) {
    std::error_code error;
    // Nothing new can be created in a read-only folder, so missing files and unnamed temporary
    // ones are refused.
    if (name == nullptr || !std::filesystem::exists(name, error)) return SQLITE_CANTOPEN;
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  } else if (kind != 0 && (flags & kind) != 0) {
    // SQLITE_OPEN_CREATE is only valid together with READWRITE, so both are removed. READWRITE |
    // CREATE | MAIN_DB becomes READONLY | MAIN_DB, with the type bit kept.
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  int rc = state.real->xOpen(state.real, name, wrapper->real, flags, outFlags);
  // SQLite closes a file whose methods are set, even after a failed open.
  wrapper->base.pMethods = wrapper->real->pMethods != nullptr ? &kMethods : nullptr;
  return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) {
  std::error_code ignored;
  // The size must be taken while the file still exists. Despite its name, the error code is tested
  // below, because a failed file_size returns a huge value that must not be credited.
  const auto size = std::filesystem::file_size(name, ignored);
  int rc = state.real->xDelete(state.real, name, syncDir);
  if (rc == SQLITE_OK && !ignored) giveSpace(static_cast<int64_t>(size));
  return rc;
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return state.real->xAccess(state.real, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return state.real->xFullPathname(state.real, name, size, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) { return state.real->xDlOpen(state.real, name); }
void vfsDlError(sqlite3_vfs*, int size, char* out) { state.real->xDlError(state.real, size, out); }
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return state.real->xDlSym(state.real, handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle) { state.real->xDlClose(state.real, handle); }
int vfsRandomness(sqlite3_vfs*, int size, char* out) {
  return state.real->xRandomness(state.real, size, out);
}
// A connection's busy handler sleeps between its tries for a lock.
int vfsSleep(sqlite3_vfs*, int micros) {
  // Runs before the real sleep, so whatever the callback changes, such as releasing a lock, is in
  // effect when the connection tries again.
  if (state.onWait) state.onWait();
  return state.real->xSleep(state.real, micros);
}
int vfsCurrentTime(sqlite3_vfs*, double* out) { return state.real->xCurrentTime(state.real, out); }
int vfsGetLastError(sqlite3_vfs*, int size, char* out) {
  return state.real->xGetLastError(state.real, size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return state.real->xCurrentTimeInt64(state.real, out);
}

}  // namespace

FaultVfs::FaultVfs() {
  // Must be looked up before registering, since afterwards the default is this object itself.
  previous_ = sqlite3_vfs_find(nullptr);
  state.real = previous_;
  // The state is static and outlives each instance, so the settings and the refusal count of an
  // earlier test are cleared here.
  state.failCode = 0;
  state.readOnlyKind = 0;
  state.readOnlyFolder = false;
  state.refused = 0;
  setFreeSpace(-1);
  // Version 2 includes xCurrentTimeInt64 but not the system-call hooks that version 3 would add.
  vfs_.iVersion = 2;
  vfs_.szOsFile = static_cast<int>(sizeof(FaultFile)) + previous_->szOsFile;
  vfs_.mxPathname = previous_->mxPathname;
  vfs_.zName = kName;
  vfs_.xOpen = vfsOpen;
  vfs_.xDelete = vfsDelete;
  vfs_.xAccess = vfsAccess;
  vfs_.xFullPathname = vfsFullPathname;
  vfs_.xDlOpen = vfsDlOpen;
  vfs_.xDlError = vfsDlError;
  vfs_.xDlSym = vfsDlSym;
  vfs_.xDlClose = vfsDlClose;
  vfs_.xRandomness = vfsRandomness;
  vfs_.xSleep = vfsSleep;
  vfs_.xCurrentTime = vfsCurrentTime;
  vfs_.xGetLastError = vfsGetLastError;
  vfs_.xCurrentTimeInt64 = vfsCurrentTimeInt64;
  // The 1 makes this the default, so code that opens a database without naming a VFS goes through
  // it unchanged.
  sqlite3_vfs_register(&vfs_, 1);
}

FaultVfs::~FaultVfs() {
  // The old default is restored before unregistering, because SQLite would otherwise pick a new
  // default arbitrarily. Databases opened through this VFS must be closed by now, as they refer to
  // vfs_ while open.
  sqlite3_vfs_register(previous_, 1);
  sqlite3_vfs_unregister(&vfs_);
  state.failCode = 0;
  state.readOnlyKind = 0;
  state.readOnlyFolder = false;
  state.onWait = nullptr;
}

// Affects later opens and shared-memory mappings; files that are already open stay writable.
void FaultVfs::readOnlyFolder(bool on) { state.readOnlyFolder = on; }

void FaultVfs::failWrites(int code) { state.failCode = code; }
void FaultVfs::openReadOnly(int kind) { state.readOnlyKind = kind; }
// Ends forced write failures only. Read-only settings, the space limit and the refusal count stay
// as they are.
void FaultVfs::heal() { state.failCode = 0; }
void FaultVfs::onWait(std::function<void()> callback) { state.onWait = std::move(callback); }

void FaultVfs::setFreeSpace(int64_t bytes) {
  std::lock_guard lock(state.spaceMutex);
  // All negative values are stored as -1, so freeSpace() reports "no limit" in one form.
  state.freeSpace = bytes < 0 ? -1 : bytes;
}

int64_t FaultVfs::freeSpace() const {
  std::lock_guard lock(state.spaceMutex);
  return state.freeSpace;
}

// Counts writes refused by failWrites and by lack of space together, since construction.
int64_t FaultVfs::refusedWrites() const { return state.refused; }

}  // namespace tallowmere::data::testing

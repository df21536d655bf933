/*
 * Streams files through zstd with one input and one output buffer. Both directions take the same
 * path: open the source, remove what stands at the target, then read, convert and write in a loop.
 * That loop runs inside producing, which removes the partial target and passes the exception on
 * when a step fails. The target counts as written only once closeWritten has succeeded.
 */
#include "core/data/zstd_file.h"

#include <zstd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/data/database_copy.h"

namespace tallowmere::data {

namespace {

// Balanced for backups taken in the background: most of the ratio of the
// higher levels at a few times their speed.
constexpr int kLevel = 6;

// Closes the file on every way out, exceptions included. The result of fclose is dropped here, so
// files that were written go through closeWritten instead.
struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

File openFile(const std::string& path, const char* mode) {
  File file(std::fopen(path.c_str(), mode));
  if (!file) {
    throw StoreError((mode[0] == 'r' ? "cannot read " : "cannot create ") + path + ": " +
                     std::strerror(errno));
  }
  return file;
}

std::size_t readSome(std::FILE* in, std::vector<char>& buffer, const std::string& path) {
  // fread fills the buffer unless the file ends or an error occurs, so a short count that gets
  // past the check means the end of the file. compressFile relies on this to find its last block.
  const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
  if (got < buffer.size() && std::ferror(in)) {
    throw StoreError("cannot read " + path + ": " + std::strerror(errno));
  }
  return got;
}

void writeAll(std::FILE* out, const ZSTD_outBuffer& buffer, const std::string& path) {
  // zstd may take input without giving output yet, so pos can be 0.
  if (buffer.pos > 0 && std::fwrite(buffer.dst, 1, buffer.pos, out) != buffer.pos) {
    throw StoreError("cannot write " + path + ": " + std::strerror(errno));
  }
}

void closeWritten(File file, const std::string& path) {
  // Data still buffered by stdio is written here, so a full disk may show only now. release gives
  // up ownership before fclose, or the deleter would close the file a second time; when fflush
  // fails, the deleter does the closing.
  if (std::fflush(file.get()) != 0 || std::fclose(file.release()) != 0) {
    throw StoreError("cannot write " + path + ": " + std::strerror(errno));
  }
}

void removeQuietly(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// Runs work; on any failure, `to` goes.
template <typename Work>
void producing(const std::string& to, Work work) {
  try {
    work();
  } catch (...) {
    // The output file opened inside work is already closed, since unwinding destroyed it before
    // this handler runs.
    removeQuietly(to);
    throw;
  }
}

}  // namespace

bool isZstdFile(const std::string& path) {
  std::FILE* raw = std::fopen(path.c_str(), "rb");
  if (!raw) return false;
  File file(raw);
  unsigned char magic[4];
  // A file of fewer than four bytes, even an empty one, is not taken for zstd.
  if (std::fread(magic, 1, 4, raw) != 4) return false;
  // The number is stored lowest byte first; putting it together by shifts gives the same value on
  // any host.
  const unsigned value = magic[0] | magic[1] << 8 | magic[2] << 16 | unsigned(magic[3]) << 24;
  return value == ZSTD_MAGICNUMBER;
}

void compressFile(const std::string& from, const std::string& to, const KeepGoing& keepGoing) {
  File in = openFile(from, "rb");
  // Comes after opening the source, so a source that cannot be opened leaves an existing target
  // alone.
  removeQuietly(to);
  producing(to, [&] {
    File out = openFile(to, "wb");
    std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> cctx(ZSTD_createCCtx(), ZSTD_freeCCtx);
    if (!cctx) throw StoreError("cannot compress " + from + ": out of memory");
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_compressionLevel, kLevel);
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_checksumFlag, 1);
    std::vector<char> input(ZSTD_CStreamInSize());
    std::vector<char> output(ZSTD_CStreamOutSize());
    for (;;) {
      // Asked before the first read too, so the work can be stopped before any data is taken.
      if (keepGoing && !keepGoing()) throw CopyCancelled("The backup was stopped");
      const std::size_t got = readSome(in.get(), input, from);
      // A file whose size is an exact multiple of the buffer gets one more round with 0 bytes,
      // which ends the frame. An empty file takes that round at once and gives an empty frame.
      const bool last = got < input.size();
      ZSTD_inBuffer source{input.data(), got, 0};
      const ZSTD_EndDirective mode = last ? ZSTD_e_end : ZSTD_e_continue;
      bool finished = false;
      // One block can take several calls, because the output buffer may fill before the input is
      // used up or the frame is flushed.
      while (!finished) {
        ZSTD_outBuffer sink{output.data(), output.size(), 0};
        const std::size_t left = ZSTD_compressStream2(cctx.get(), &sink, &source, mode);
        if (ZSTD_isError(left)) {
          throw StoreError("cannot compress " + from + ": " + ZSTD_getErrorName(left));
        }
        writeAll(out.get(), sink, to);
        // The last block is done when the frame is flushed; any other once
        // its input is taken.
        finished = last ? left == 0 : source.pos == source.size;
      }
      if (last) break;
    }
    // Closing comes before syncing, so that what stdio still holds has reached the file by then.
    closeWritten(std::move(out), to);
    syncToDisk(to);
  });
}

void decompressFile(const std::string& from, const std::string& to) {
  File in = openFile(from, "rb");
  removeQuietly(to);
  producing(to, [&] {
    File out = openFile(to, "wb");
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> dctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!dctx) throw StoreError("cannot decompress " + from + ": out of memory");
    std::vector<char> input(ZSTD_DStreamInSize());
    std::vector<char> output(ZSTD_DStreamOutSize());
    std::size_t pending = 1;  // nonzero until a frame ends exactly
    bool any = false;
    for (;;) {
      const std::size_t got = readSome(in.get(), input, from);
      if (got == 0) break;
      any = true;
      ZSTD_inBuffer source{input.data(), got, 0};
      while (source.pos < source.size) {
        ZSTD_outBuffer sink{output.data(), output.size(), 0};
        // Gives 0 when a frame is decoded and flushed completely, and otherwise a nonzero hint.
        // Input after a finished frame is read as a new frame, so pending tells about the latest
        // one.
        pending = ZSTD_decompressStream(dctx.get(), &sink, &source);
        if (ZSTD_isError(pending)) {
          throw DamagedDatabase(from + " is damaged: " + ZSTD_getErrorName(pending), SQLITE_CORRUPT);
        }
        writeAll(out.get(), sink, to);
      }
    }
    // Output still held inside the context is flushed by calls with no input.
    while (any && pending != 0) {
      ZSTD_inBuffer source{nullptr, 0, 0};
      ZSTD_outBuffer sink{output.data(), output.size(), 0};
      pending = ZSTD_decompressStream(dctx.get(), &sink, &source);
      if (ZSTD_isError(pending)) {
        throw DamagedDatabase(from + " is damaged: " + ZSTD_getErrorName(pending), SQLITE_CORRUPT);
      }
      // With no input and no output, the decoder is waiting for bytes the file does not have.
      // pending stays nonzero and the check below reports it.
      if (sink.pos == 0) break;
      writeAll(out.get(), sink, to);
    }
    // An empty source never sets any and counts as damaged as well.
    if (!any || pending != 0) {
      throw DamagedDatabase(from + " is damaged: the compressed copy ends too early", SQLITE_CORRUPT);
    }
    closeWritten(std::move(out), to);
  });
}

}  // namespace tallowmere::data

#pragma once

#include <functional>
#include <string>

// Whole files compressed and decompressed with zstd, streamed through small
// buffers: a file of any size costs a few hundred kilobytes of memory.
namespace tallowmere::data {

// Called between blocks; false stops the work (CopyCancelled).
using KeepGoing = std::function<bool()>;

// Whether the file starts like a zstd frame.
bool isZstdFile(const std::string& path);

// Compresses `from` into a new file `to` (replaced when present), with a
// checksum of the content in the frame so that damage is found when it is
// read back, and syncs it to the disk. Throws StoreError (CopyCancelled when
// keepGoing says stop); a failure leaves nothing at `to`.
void compressFile(const std::string& from, const std::string& to, const KeepGoing& keepGoing = {});

// Decompresses `from` into a new file `to` (replaced when present). Throws
// DamagedDatabase when `from` is not a whole, intact zstd stream, StoreError
// when a file cannot be read or written; a failure leaves nothing at `to`.
void decompressFile(const std::string& from, const std::string& to);

}  // namespace tallowmere::data

// A file shown to the caller, opened read-only and shared.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// A display file opened read-only and shared (other nodes may show it at the
// same time); closed when it goes out of scope. Lines end with CR LF or a
// lone LF (neither is kept); a last line without an end counts.
class SharedFile {
 public:
  // Opens the file through the file-name layer; ok() is false when it
  // cannot be opened or is not a regular file. Never throws.
  explicit SharedFile(std::string_view name);
  ~SharedFile();
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  // Length in bytes when it was opened.
  int64_t size() const { return size_; }
  // Up to count bytes from offset (0-based); fewer when the file ends
  // sooner (it may have shrunk). A read error is a trapped failure.
  std::string ReadAt(int64_t offset, size_t count);
  // The same, for reads that walk through the file: it is read ahead in
  // large pieces, and the view holds until the next call.
  std::string_view ReadAhead(int64_t offset, size_t count);
  // Next line into line; false at the end of the file.
  bool ReadLine(std::string& line);
  // Back to the first line.
  void Rewind();
  void Close();

 private:
  // Reads the next block into buf_; false at the end of the file.
  bool Fill();
  // Up to count bytes from offset into into; the number read.
  size_t ReadInto(char* into, size_t count, int64_t offset);

  int fd_ = -1;
  std::string path_;  // for the failure of a read: the error file names it
  int64_t size_ = 0;
  std::string buf_;
  size_t pos_ = 0;
  bool end_ = false;
  std::string ahead_;    // bytes read ahead, from aheadAt_ on
  int64_t aheadAt_ = 0;
};

}  // namespace door

// A temporary file in the folder for temporary files, removed when done
// with.
#pragma once

#include <string>

namespace warnet_test {

class TempFile {
 public:
  TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  std::string contents() const;

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace warnet_test

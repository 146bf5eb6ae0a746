// A temporary file, removed when done with (temp_file.h).
#include "temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "process.h"

namespace warnet_test {

TempFile::TempFile() {
  path_ = temporaryFolder() + "/biaya-warnet-test-XXXXXX";
  // mkostemp writes the chosen name over the X's in path_ itself, which contents() and the
  // destructor then use.
  fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    throw std::runtime_error("cannot create a temporary file");
  }
}

TempFile::~TempFile() {
  ::close(fd_);
  ::unlink(path_.c_str());
}

std::string TempFile::contents() const {
  // Opened anew by name, so reading starts at the first byte and leaves fd_'s own offset where it
  // was.
  std::ifstream in(path_, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace warnet_test

// version_probe.exe EXE: prints the product name, file description and file
// version that EXE's properties show, as Windows reads them, a line each
// (NAME=VALUE). Exits 1 when EXE carries no version information.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string versionText(const std::vector<char>& block, const char* name) {
  char* text = nullptr;
  UINT size = 0;
  const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
  if (VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &size) == 0 ||
      text == nullptr) {
    return "";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: version_probe EXE\n");
    return 2;
  }
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
  std::vector<char> block(size);
  if (size == 0 || GetFileVersionInfoA(argv[1], 0, size, block.data()) == 0) {
    std::printf("FAILED: %s carries no version information\n", argv[1]);
    return 1;
  }
  for (const char* name : {"ProductName", "FileDescription", "FileVersion"}) {
    std::printf("%s=%s\n", name, versionText(block, name).c_str());
  }
  return 0;
}

#pragma once
// Files and folders for tests: temporary ones under TMPDIR (as every
// program on the machine puts them), read back whole.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

// The folder for temporary files: TMPDIR, else /tmp.
inline std::string TemporaryRoot() {
  const char* root = std::getenv("TMPDIR");
  return root != nullptr && *root != '\0' ? root : "/tmp";
}

// The temporary folders made so far, removed with what they hold when the
// test binary ends: the machine is shared, and a test leaves nothing.
class TemporaryFolders {
 public:
  ~TemporaryFolders() {
    for (const std::string& path : paths_) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }
  static std::string Make(const std::string& what) {
    static TemporaryFolders made;
    std::string path = TemporaryRoot() + "/" + what + ".XXXXXX";
    if (mkdtemp(path.data()) == nullptr) {
      return "";
    }
    made.paths_.push_back(path);
    return path;
  }

 private:
  std::vector<std::string> paths_;
};

// A fresh empty folder for a test's files, named after `what`.
inline std::string TemporaryFolder(const std::string& what = "particles_test") {
  return TemporaryFolders::Make(what);
}

// A fresh empty file, left open on `fd` when asked for (else closed).
inline std::string TemporaryFile(const std::string& what, int* fd = nullptr) {
  std::string path = TemporaryRoot() + "/" + what + ".XXXXXX";
  int opened = mkostemp(path.data(), O_CLOEXEC);
  if (fd != nullptr) {
    *fd = opened;
  } else if (opened >= 0) {
    close(opened);
  }
  return opened >= 0 ? path : "";
}

// The whole file, or "" when it cannot be read.
inline std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A name `option` takes for its file: a recording's ends in .gif.
inline std::string OutputName(const std::string& option, std::string name) {
  if (option != "--record") {
    return name;
  }
  return name.size() > 4 ? name.replace(name.size() - 4, 4, ".gif") : name + ".gif";
}

inline bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// `text` as one word of a shell's command line.
inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// Why a test that needs `program` skips without it.
inline std::string Missing(const std::string& program, const std::string& package) {
  return program + " is not installed: Debian package " + package +
         " (scripts/install-debian-packages.sh --tests installs it)";
}

// True when the program `name` is on the PATH.
inline bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (access((folder + "/" + name).c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

#include "platform/output/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/output/output_file.h"

namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows them

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int FindTarget(const std::string& path, std::string& target, std::string& folder) {
  std::string current = path;
  for (int links = 0;; ++links) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      break;  // the end of the chain; whether it can be written is checked next
    }
    if (links == kMaxLinks) {
      return ELOOP;
    }
    char text[PATH_MAX];
    ssize_t length = readlink(current.c_str(), text, sizeof text);
    if (length < 0) {
      return errno;
    }
    if (static_cast<size_t>(length) == sizeof text) {
      return ENAMETOOLONG;
    }
    std::string link(text, static_cast<size_t>(length));
    current = link.front() == '/' ? link : FolderOf(current) + "/" + link;
  }
  target = current;
  folder = FolderOf(current);
  return 0;
}

int CheckTarget(const std::string& target) {
  struct stat info {};
  if (stat(target.c_str(), &info) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  if (S_ISDIR(info.st_mode)) {
    return EISDIR;
  }
  if (!S_ISREG(info.st_mode)) {
    return kNotRegular;
  }
  return faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

/*
 * Works out where writing to a path ends up, and whether that place may be written. FindTarget
 * follows links one step at a time until it reaches one of the process's own descriptors or a name
 * that is not a link. CheckTarget then judges that result, so it must run second. OutputIdentity
 * reuses the same walk to make names that can be compared.
 */
#include "platform/output/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <string_view>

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

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The descriptor that `path` names when its folder is this process's own
// descriptors' (/proc/PID/fd, or a thread's /proc/PID/task/TID/fd, however
// reached: /dev/fd, /proc/self), else -1.
int DescriptorNamed(const std::string& path) {
  char* folder = realpath(FolderOf(path).c_str(), nullptr);
  if (folder == nullptr) {
    return -1;
  }
  std::string own = "/proc/" + std::to_string(getpid()) + "/";
  std::string_view rest(folder);
  // For process 123, "/proc/123/fd" is the prefix "/proc/123/" plus two characters; a longer path
  // must continue with "task/".
  bool descriptors = rest.starts_with(own) && rest.ends_with("/fd") &&
                     (rest.size() == own.size() + 2 || rest.substr(own.size()).starts_with("task/"));
  // The view `rest` points into this buffer, so the test above has to come before the free.
  std::free(folder);
  std::string name = NameOf(path);
  int descriptor = -1;
  auto [end, status] = std::from_chars(name.data(), name.data() + name.size(), descriptor);
  bool number = status == std::errc() && end == name.data() + name.size() && descriptor >= 0;
  return descriptors && number ? descriptor : -1;
}

}  // namespace

int FindTarget(const std::string& path, OutputTarget& target) {
  std::string current = path;
  target.descriptor = -1;
  for (int links = 0;; ++links) {
    // Tested before lstat because descriptor entries are links themselves: /dev/stdout leads to
    // /proc/self/fd/1, and the walk must stop there with 1 rather than go on to the file behind
    // it.
    target.descriptor = DescriptorNamed(current);
    struct stat info {};
    if (target.descriptor >= 0 || lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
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
    // readlink cuts long text silently, so a full buffer may hold only part of the link.
    if (static_cast<size_t>(length) == sizeof text) {
      return ENAMETOOLONG;
    }
    std::string link(text, static_cast<size_t>(length));
    // A relative link counts from the link's own folder: /a/b holding "c" becomes /a/c.
    current = link.front() == '/' ? link : FolderOf(current) + "/" + link;
  }
  target.path = current;
  target.folder = FolderOf(current);
  return 0;
}

int CheckTarget(OutputTarget& target) {
  if (target.descriptor >= 0) {
    int flags = fcntl(target.descriptor, F_GETFL);
    if (flags < 0) {
      return errno;
    }
    return (flags & O_ACCMODE) == O_RDONLY ? EBADF : 0;
  }
  struct stat info {};
  if (stat(target.path.c_str(), &info) != 0) {
    // A missing folder also gives ENOENT and passes here; opening the file reports it.
    return errno == ENOENT ? 0 : errno;
  }
  if (S_ISDIR(info.st_mode)) {
    return EISDIR;
  }
  target.stream = S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode);
  if (!S_ISREG(info.st_mode) && !target.stream) {
    return kNotRegular;
  }
  return faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

std::string OutputIdentity(const std::string& path) {
  OutputTarget target;
  if (FindTarget(path, target) != 0) {
    return path;
  }
  if (target.descriptor >= 0) {
    return "/proc/self/fd/" + std::to_string(target.descriptor);
  }
  char* absolute = realpath(target.folder.c_str(), nullptr);
  if (absolute == nullptr) {
    return target.path;
  }
  std::string identity = std::string(absolute) + "/" + NameOf(target.path);
  std::free(absolute);
  return identity;
}

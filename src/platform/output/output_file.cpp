#include "platform/output/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/output/output_target.h"
#include "platform/printable.h"

namespace {

std::string Reason(const std::string& path, int number) {
  return PrintableName(path) + ": " + std::strerror(number);
}

// mkostemps makes files only the owner can read; give the finished file the
// permissions any newly created file of this user gets.
void UseUsualPermissions(int descriptor) {
  mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
}

// An unnamed file in `folder`, or -1 with errno; EOPNOTSUPP (and EISDIR
// on kernels that predate the flag) say the file system cannot.
int OpenUnnamed(const std::string& folder) {
  // Linking it needs /proc, where the file can be found by its descriptor.
  if (access("/proc/self/fd", X_OK) != 0) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool NoUnnamedFiles(int number) {
  return number == EOPNOTSUPP || number == EISDIR || number == EINVAL;
}

// A replaced file keeps its owner and mode: the owner first, since a
// change of owner clears the set-user-ID bit. Setting the owner is allowed
// only to root (or within the user's own groups); where it is not, the
// new file is the user's, as any file the user writes.
void KeepAttributes(int descriptor, const std::string& target) {
  struct stat old {};
  if (stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
    return;
  }
  if (fchown(descriptor, old.st_uid, old.st_gid) != 0) {
    (void)fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
  }
  fchmod(descriptor, old.st_mode & 07777);
}

// Flushes the folder, so that the new name is on the disk too.
int SyncFolder(const std::string& folder) {
  int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    return errno;
  }
  int failure = fsync(descriptor) != 0 && errno != EINVAL ? errno : 0;
  close(descriptor);
  return failure;
}

// Stand-in names carry the process id, so that one left by a run that was
// killed (SIGKILL, a power loss) can be told from one a live run uses:
// ".particles-PID-" then mkostemps' six random letters and digits, or the
// number of a link's attempt, and ".tmp".
constexpr std::string_view kStandInPrefix = ".particles-";
constexpr std::string_view kStandInEnd = ".tmp";
constexpr std::string_view kRandomPart = "XXXXXX";
constexpr int kLinkAttempts = 100;

std::string StandInStart(const std::string& folder) {
  return folder + "/" + std::string(kStandInPrefix) + std::to_string(getpid()) + "-";
}

// A name in `folder` that nothing has, for a moment: the link that is
// then renamed over the target.
std::string StandInName(const std::string& folder, int attempt) {
  return StandInStart(folder) + std::to_string(attempt) + std::string(kStandInEnd);
}

// A whole number as std::to_string writes it: digits, no leading zero.
bool TakeNumber(std::string_view& name, long& number) {
  auto [end, status] = std::from_chars(name.data(), name.data() + name.size(), number);
  size_t length = static_cast<size_t>(end - name.data());
  if (status != std::errc() || length == 0 || (name[0] == '0' && length > 1) || number < 0) {
    return false;
  }
  name.remove_prefix(length);
  return true;
}

// mkostemps' letters are ASCII's, whatever the locale says a letter is.
bool RandomPart(std::string_view part) {
  auto letterOrDigit = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  return part.size() == kRandomPart.size() && std::all_of(part.begin(), part.end(), letterOrDigit);
}

// The process id a stand-in's name carries, or 0 for any other name: only
// names exactly as StandInStart and mkostemps or StandInName make them.
pid_t StandInOwner(std::string_view name) {
  if (!name.starts_with(kStandInPrefix) || !name.ends_with(kStandInEnd)) {
    return 0;
  }
  name.remove_prefix(kStandInPrefix.size());
  name.remove_suffix(kStandInEnd.size());
  long pid = 0;
  if (!TakeNumber(name, pid) || pid == 0 || pid > std::numeric_limits<pid_t>::max() ||
      !name.starts_with('-')) {
    return 0;
  }
  name.remove_prefix(1);
  long attempt = 0;
  std::string_view rest = name;
  bool linkName = TakeNumber(rest, attempt) && rest.empty() && attempt < kLinkAttempts;
  return linkName || RandomPart(name) ? static_cast<pid_t>(pid) : 0;
}

// Removes the stand-ins in `folder` that runs killed before they could
// remove them left behind: regular files of this user whose process is
// gone. (A live process, or one of another user, keeps its stand-in.)
void RemoveLeftStandIns(const std::string& folder) {
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) {
    return;
  }
  while (const dirent* entry = readdir(entries)) {
    pid_t owner = StandInOwner(entry->d_name);
    if (owner == 0 || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH) {
      continue;
    }
    struct stat info {};
    if (fstatat(dirfd(entries), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
      unlinkat(dirfd(entries), entry->d_name, 0);
    }
  }
  closedir(entries);
}

// Finds and checks the target of `path`; false with `error` where it
// cannot be written.
bool FoundTarget(const std::string& path, OutputTarget& target, std::string& error) {
  int number = FindTarget(path, target);
  if (number == 0) {
    number = CheckTarget(target);
  }
  if (number != 0) {
    error = number == kNotRegular ? PrintableName(path) + ": not a regular file" : Reason(path, number);
    return false;
  }
  return true;
}

// A descriptor that writes into `target` as it is: a copy of the one its
// name leads to (after what the program wrote to standard output so far),
// or the FIFO or device opened as the shell's `>` opens it, which waits for
// a FIFO's reader.
int OpenDirect(const OutputTarget& target) {
  if (target.descriptor >= 0) {
    if (target.descriptor == STDOUT_FILENO) {
      std::fflush(stdout);
    }
    return fcntl(target.descriptor, F_DUPFD_CLOEXEC, 0);
  }
  return open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Begin(const std::string& path, std::string& error) {
  path_ = path;
  OutputTarget target;
  if (!FoundTarget(path, target, error)) {
    return false;
  }
  target_ = target.path;
  folder_ = target.folder;
  direct_ = target.Direct();
  int descriptor = direct_ ? OpenDirect(target) : OpenReplacement();
  if (descriptor < 0) {
    error = Reason(path, errno);
    return false;
  }
  stream_ = fdopen(descriptor, "wb");
  if (stream_ == nullptr) {
    error = Reason(path, errno);
    close(descriptor);
    Abandon();
    return false;
  }
  return true;
}

// The file that will replace the target: unnamed, or under a stand-in
// name where there are no unnamed files. -1 with errno.
int OutputFile::OpenReplacement() {
  RemoveLeftStandIns(folder_);
  int descriptor = OpenUnnamed(folder_);
  if (descriptor < 0 && NoUnnamedFiles(errno)) {
    temporaryPath_ = StandInStart(folder_) + std::string(kRandomPart) + std::string(kStandInEnd);
    descriptor = mkostemps(temporaryPath_.data(), static_cast<int>(kStandInEnd.size()), O_CLOEXEC);
    if (descriptor >= 0) {
      UseUsualPermissions(descriptor);
    } else {
      temporaryPath_.clear();
    }
  }
  return descriptor;
}

// Gives the finished file its name: an unnamed file is linked in, straight
// as the target when there is none yet, else under a stand-in name that is
// then renamed over it (a link never replaces a file).
bool OutputFile::Name(int& failure) {
  if (!temporaryPath_.empty()) {
    if (std::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
      failure = errno;
      return false;
    }
    temporaryPath_.clear();
    return true;
  }
  std::string self = "/proc/self/fd/" + std::to_string(fileno(stream_));
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return true;
  }
  for (int attempt = 0; errno == EEXIST && attempt < kLinkAttempts; ++attempt) {
    std::string standIn = StandInName(folder_, attempt);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, standIn.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      if (std::rename(standIn.c_str(), target_.c_str()) == 0) {
        return true;
      }
      failure = errno;
      unlink(standIn.c_str());
      return false;
    }
  }
  failure = errno;
  return false;
}

bool OutputFile::Commit(std::string& error) {
  int failure = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) {
    failure = errno != 0 ? errno : EIO;
  } else if (!direct_) {
    KeepAttributes(fileno(stream_), target_);
    if (fsync(fileno(stream_)) != 0 && errno != EINVAL) {
      failure = errno;
    }
  }
  bool named = failure == 0 && (direct_ || Name(failure));
  if (std::fclose(stream_) != 0 && failure == 0) {
    failure = errno;
  }
  stream_ = nullptr;
  if (named && failure == 0 && !direct_) {
    failure = SyncFolder(folder_);
  }
  if (failure != 0) {
    error = Reason(path_, failure);
    if (!named) {
      Abandon();
    }
    return false;
  }
  return true;
}

void OutputFile::Abandon() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporaryPath_.empty()) {
    unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
  }
}

bool CheckWritable(const std::string& path, std::string& error) {
  OutputTarget target;
  if (!FoundTarget(path, target, error)) {
    return false;
  }
  if (target.Direct()) {
    return true;  // not opened yet: a FIFO's reader would see its end
  }
  OutputFile probe;
  return probe.Begin(path, error);
}

bool WritesOntoTerminalOf(const std::string& path, int descriptor) {
  OutputTarget target;
  struct stat terminal {}, written {};
  if (isatty(descriptor) != 1 || fstat(descriptor, &terminal) != 0 || FindTarget(path, target) != 0) {
    return false;
  }
  int found = target.descriptor >= 0 ? fstat(target.descriptor, &written) : stat(target.path.c_str(), &written);
  // /dev/tty is whichever terminal controls the process: the one drawn on.
  bool controlling = major(written.st_rdev) == 5 && minor(written.st_rdev) == 0;
  return found == 0 && S_ISCHR(written.st_mode) && (written.st_rdev == terminal.st_rdev || controlling);
}

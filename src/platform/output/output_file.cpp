#include "platform/output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string Reason(const std::string& path, int number) {
  return path + ": " + std::strerror(number);
}

// mkstemp makes files only the owner can read; give the finished file the
// permissions any newly created file of this user gets.
void UseUsualPermissions(int descriptor) {
  mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Begin(const std::string& path, std::string& error) {
  // Only a regular file is ever replaced: renaming over a device such as
  // /dev/null, or over a folder, would destroy it.
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? Reason(path, EISDIR) : path + ": not a regular file";
    return false;
  }
  path_ = path;
  temporaryPath_ = path + ".XXXXXX";
  int descriptor = mkstemp(temporaryPath_.data());
  if (descriptor < 0) {
    error = Reason(path, errno);
    temporaryPath_.clear();
    return false;
  }
  UseUsualPermissions(descriptor);
  stream_ = fdopen(descriptor, "wb");
  if (stream_ == nullptr) {
    error = Reason(path, errno);
    close(descriptor);
    Abandon();
    return false;
  }
  return true;
}

bool OutputFile::Commit(std::string& error) {
  int failure = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) {
    failure = errno != 0 ? errno : EIO;
  } else if (fsync(fileno(stream_)) != 0 && errno != EINVAL) {
    failure = errno;
  }
  if (std::fclose(stream_) != 0 && failure == 0) {
    failure = errno;
  }
  stream_ = nullptr;
  if (failure == 0 && std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
    failure = errno;
  }
  if (failure != 0) {
    error = Reason(path_, failure);
    Abandon();
    return false;
  }
  temporaryPath_.clear();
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
  OutputFile probe;
  return probe.Begin(path, error);
}

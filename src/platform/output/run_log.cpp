#include "platform/output/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/key_names.h"
#include "platform/output/output_file.h"
#include "platform/printable.h"

namespace {

// Well under the 128 KiB the kernel allows one argument.
constexpr size_t kMaxListLength = 100000;
// Far more than the longest saved run: kMaxKeys keys of 20-digit frames.
constexpr long kMaxRunFile = 64L << 20;

}  // namespace

std::string RunLine(uint32_t seed, int64_t frames, const std::vector<ScriptedKey>& keys) {
  std::string line = "--seed " + std::to_string(seed) + " --frames " + std::to_string(frames);
  size_t listStart = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i == 0 || line.size() - listStart > kMaxListLength) {
      line += " --keys ";
      listStart = line.size();
    } else {
      line += ',';
    }
    AppendKeyItem(line, keys[i]);
  }
  line += '\n';
  return line;
}

bool ReadRunLine(const std::string& path, std::string& text, std::string& error) {
  // Opened without waiting, so that a FIFO (which would wait for a writer)
  // is seen for what it is: only a regular file can hold a saved run.
  int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (descriptor < 0 || fstat(descriptor, &info) != 0) {
    error = PrintableName(path) + ": " + std::strerror(errno);
    if (descriptor >= 0) {
      close(descriptor);
    }
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    close(descriptor);
    error = PrintableName(path) + ": not a regular file, so not a saved run";
    return false;
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  FILE* file = fdopen(descriptor, "rb");
  if (file == nullptr) {
    error = PrintableName(path) + ": " + std::strerror(errno);
    close(descriptor);
    return false;
  }
  text.clear();
  char block[65536];
  size_t count;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0 &&
         text.size() + count <= static_cast<size_t>(kMaxRunFile)) {
    text.append(block, count);
  }
  bool failed = std::ferror(file) != 0;
  int number = errno;
  std::fclose(file);
  if (failed) {
    error = PrintableName(path) + ": " + std::strerror(number);
    return false;
  }
  if (count > 0) {
    error = PrintableName(path) + ": longer than any saved run (" +
            std::to_string(kMaxRunFile >> 20) + " MiB)";
    return false;
  }
  return true;
}

void RunLog::Open() { keys_.reserve(kReservedKeys); }

void RunLog::KeyRead(int64_t frame, uint8_t code) {
  if (keys_.size() == kMaxKeys) {
    overflowed_ = true;
    return;
  }
  keys_.push_back({frame, code});
}

bool RunLog::Save(const std::string& path, uint32_t seed, int64_t frames,
                  std::string& error) const {
  if (overflowed_) {
    error = PrintableName(path) + ": the run read more than " + std::to_string(kMaxKeys) + " keys, too many to save";
    return false;
  }
  std::string line = RunLine(seed, frames, keys_);
  OutputFile file;
  if (!file.Begin(path, error)) {
    return false;
  }
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), file.stream()) != line.size()) {
    error = PrintableName(path) + ": " + std::strerror(errno != 0 ? errno : EIO);
    return false;  // the temporary file goes with `file`
  }
  return file.Commit(error);
}

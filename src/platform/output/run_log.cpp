/*
 * Turns a run into one line of command options and reads such a line back from a file. RunLog
 * gathers keys and starting effects while the run goes on; at the end RunEnded has RunLine build
 * the text and writes it through an OutputFile, which takes effect at Commit. ReadRunLine is the
 * separate way back and returns the text unparsed.
 */
#include "platform/output/run_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/key_names.h"
#include "platform/open_file.h"
#include "platform/output/output_file.h"
#include "platform/printable.h"

namespace {

// Well under the 128 KiB the kernel allows one argument.
constexpr size_t kMaxListLength = 100000;
// Far more than the longest saved run: kMaxKeys keys of 20-digit frames.
constexpr long kMaxRunFile = 64L << 20;

}  // namespace

std::string RunLine(uint32_t seed, int64_t frames, const std::vector<ScriptedKey>& keys,
                    const StartEffects& effects) {
  std::string line = "--seed " + std::to_string(seed) + " --frames " + std::to_string(frames);
  if (effects != StartEffects{}) {
    line += " --effects " + EffectLetters(effects);
  }
  // A list ends at the first comma past kMaxListLength, and the next
  // --keys goes on from there.
  std::string list = KeyList(keys);
  for (size_t start = 0; start < list.size();) {
    // Each piece but the last has at least 100001 characters. With a comma at 100004, the first
    // piece is characters 0 to 100003 and the next starts at 100005, so the comma itself is
    // dropped. With no comma left, find gives npos and min takes the rest. An empty list never
    // enters the loop and adds no --keys.
    size_t end = std::min(list.find(',', start + kMaxListLength + 1), list.size());
    line.append(" --keys ").append(list, start, end - start);
    start = end + 1;
  }
  line += '\n';
  return line;
}

bool ReadRunLine(const std::string& path, std::string& text, std::string& error) {
  bool notRegular = false;
  std::string reason;
  FILE* file = OpenRegularFile(path, notRegular, reason);
  if (file == nullptr) {
    error = PrintableName(path) +
            (notRegular ? ": not a regular file, so not a saved run" : ": " + reason);
    return false;
  }
  text.clear();
  char block[65536];
  size_t count;
  // Ends with count at 0 at the end of the file or on an error, and with count above 0 when the
  // block just read would take the text past kMaxRunFile; that block is not appended.
  while ((count = std::fread(block, 1, sizeof block, file)) > 0 &&
         text.size() + count <= static_cast<size_t>(kMaxRunFile)) {
    text.append(block, count);
  }
  bool failed = std::ferror(file) != 0;
  // Taken before fclose, which can overwrite errno.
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

bool RunLog::RunStarted(const RunSettings& settings, const DisplayDevice&, std::string&) {
  keys_.Start();
  effects_ = settings.startEffects;
  started_ = true;
  return true;
}

void RunLog::RunEnded(const Screen&, uint32_t seed, int64_t frames,
                      std::vector<std::string>& errors) {
  if (!started_) {
    return;
  }
  // Cleared before the early returns, so one start gives at most one attempt to save, even if that
  // attempt fails.
  started_ = false;
  if (!keys_.complete()) {
    errors.push_back(PrintableName(path_) + ": the run read more than " +
                     std::to_string(kMaxKeys) + " keys, too many to save");
    return;
  }
  std::string line = RunLine(seed, frames, keys_.keys(), effects_);
  std::string error;
  OutputFile file;
  if (!file.Begin(path_, error)) {
    errors.push_back(error);
    return;
  }
  // A short write need not set errno; starting from 0 lets that case be reported as EIO, not as a
  // stale error from earlier.
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), file.stream()) != line.size()) {
    // the temporary file goes with `file`
    errors.push_back(PrintableName(path_) + ": " + std::strerror(errno != 0 ? errno : EIO));
    return;
  }
  if (!file.Commit(error)) {
    errors.push_back(error);
  }
}

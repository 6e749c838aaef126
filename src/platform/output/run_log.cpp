/*
 * Turns the keys of a run into one line of options and reads such a line back as text, unparsed.
 * RunLog::Save refuses an incomplete key log, builds the line with RunLine and writes it through
 * OutputFile, so a failed write leaves an earlier saved run in place.
 */
#include "platform/output/run_log.h"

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
  size_t listStart = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    // The length is tested before an item is added, so a list may pass kMaxListLength by one item;
    // the next key then opens a new --keys instead of following a comma.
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
  // Ends with count 0 at the end of the file or on a read error, and with count above 0 when the
  // block would pass the limit; a file of exactly kMaxRunFile bytes still fits.
  while ((count = std::fread(block, 1, sizeof block, file)) > 0 &&
         text.size() + count <= static_cast<size_t>(kMaxRunFile)) {
    text.append(block, count);
  }
  bool failed = std::ferror(file) != 0;
  // Kept before fclose, which may change errno.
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

bool RunLog::Save(const std::string& path, uint32_t seed, const StartEffects& effects,
                  int64_t frames, std::string& error) const {
  if (!keys_.complete()) {
    error = PrintableName(path) + ": the run read more than " + std::to_string(kMaxKeys) + " keys, too many to save";
    return false;
  }
  std::string line = RunLine(seed, frames, keys_.keys(), effects);
  OutputFile file;
  if (!file.Begin(path, error)) {
    return false;
  }
  // Cleared so that a short write that sets no errno is reported as EIO, not as some earlier
  // error.
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), file.stream()) != line.size()) {
    error = PrintableName(path) + ": " + std::strerror(errno != 0 ? errno : EIO);
    return false;  // the temporary file goes with `file`
  }
  return file.Commit(error);
}

/*
 * Writes the last screen to a PNG file and passes on any failure message.
 */
#include "platform/output/screen_dump.h"

#include "platform/output/png_file.h"

void ScreenDump::RunEnded(const Screen& screen, uint32_t, int64_t, std::vector<std::string>& errors) {
  std::string error;
  if (!WriteScreenPng(screen, path_, error)) {
    errors.push_back(error);
  }
}

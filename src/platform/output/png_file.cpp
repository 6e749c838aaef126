/*
 * Encodes the screen into an output file that takes its name only in Commit; on an early return
 * the destructor of `file` drops what was written.
 */
#include "platform/output/png_file.h"

#include "platform/output/output_file.h"
#include "platform/output/png_encode.h"
#include "platform/printable.h"

bool WriteScreenPng(const Screen& screen, const std::string& path, std::string& error) {
  OutputFile file;
  if (!file.Begin(path, error)) {
    return false;
  }
  std::string why;
  if (!EncodePng(screen, file.stream(), why)) {
    error = PrintableName(path) + ": " + why;
    return false;
  }
  return file.Commit(error);
}

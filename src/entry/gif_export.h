#pragma once
#include <cstdint>
#include <string>

#include "entry/options.h"
#include "platform/output/gif_stream.h"

// Told how far a GIF export has come, every kGifExportProgressFrames
// frames of the replay.
inline constexpr int64_t kGifExportProgressFrames = 500;
using GifExportProgress = void (*)(int64_t frame, void* user);

// Replays the run the options name (its seed, frames, keys and pace) on the
// headless display, as fast as it goes, and writes it into `sink` as the
// GIF that `--record` writes for the same options: the same pictures, the
// same delays, the same bytes. `frames` holds the run's last frame
// afterwards. False with `error` when the run cannot be replayed or the
// sink fails.
bool ExportGif(const Options& options, GifSink& sink, GifExportProgress progress, void* user,
               int64_t& frames, std::string& error);

/*
 * Serialises GIF structures straight to the caller's Output function, holding no pixels and
 * buffering nothing between calls. Each byte goes through Put, which notes a failed write in
 * gif->Error, and Result turns the outcome into GIF_OK or GIF_ERROR. The caller keeps the order:
 * open, version, screen descriptor, extensions and images, close. The screen descriptor must
 * precede an image without its own colour map, since it stores the BitsPerPixel which that image's
 * code size comes from.
 */
#include "gif_lib.h"

#include <cstring>
#include <new>

namespace {

// A count of 0 succeeds without calling Output, and a short write is a failure. Callers chain puts
// with &&, so nothing more of a structure goes out after the first failure, though its earlier
// bytes already have.
bool Put(GifFileType* gif, const void* bytes, int count) {
  if (count > 0 && gif->Output(gif, static_cast<const GifByteType*>(bytes), count) != count) {
    gif->Error = E_GIF_ERR_WRITE_FAILED;
    return false;
  }
  return true;
}

bool PutByte(GifFileType* gif, int value) {
  GifByteType byte = static_cast<GifByteType>(value);
  return Put(gif, &byte, 1);
}

// Words are little-endian.
bool PutWord(GifFileType* gif, int value) {
  // The casts keep the low 16 bits: 320 is 0x0140 and goes out as 0x40, 0x01.
  GifByteType bytes[2] = {static_cast<GifByteType>(value), static_cast<GifByteType>(value >> 8)};
  return Put(gif, bytes, 2);
}

int Result(bool written) { return written ? GIF_OK : GIF_ERROR; }

// The bits needed for `count` colours, at least 1.
int BitSize(int count) {
  // Rounds up to a power of two: 17 and 32 both give 5, while 1 still gives 1.
  int bits = 1;
  while ((1 << bits) < count) {
    ++bits;
  }
  return bits;
}

}  // namespace

// Writes no bytes yet, and sets *error just when the allocation fails. The result is released by
// EGifCloseFile.
GifFileType* EGifOpen(void* userData, OutputFunc writeFunc, int* error) {
  auto* gif = new (std::nothrow) GifFileType{0, userData, writeFunc, false, 0, false};
  if (gif == nullptr && error != nullptr) {
    *error = E_GIF_ERR_NOT_ENOUGH_MEM;
  }
  return gif;
}

// Takes effect only before EGifPutScreenDesc, which picks the signature from this flag.
void EGifSetGifVersion(GifFileType* gif, bool gif89) { gif->Gif89 = gif89; }

ColorMapObject* GifMakeMapObject(int colorCount, const GifColorType* colorMap) {
  // Accepts powers of two from 2 up. A count of 1 is refused too, as BitSize gives 1 bit and 1 <<
  // 1 is 2.
  if (colorCount <= 0 || colorCount != (1 << BitSize(colorCount))) {
    return nullptr;
  }
  auto* object = new (std::nothrow) ColorMapObject{colorCount, BitSize(colorCount), false, nullptr};
  if (object == nullptr) {
    return nullptr;
  }
  // The trailing () zeroes the entries, so a null colorMap yields an all-black table.
  object->Colors = new (std::nothrow) GifColorType[colorCount]();
  if (object->Colors == nullptr) {
    delete object;
    return nullptr;
  }
  if (colorMap != nullptr) {
    std::memcpy(object->Colors, colorMap, sizeof(GifColorType) * colorCount);
  }
  return object;
}

void GifFreeMapObject(ColorMapObject* object) {
  if (object != nullptr) {
    delete[] object->Colors;
    delete object;
  }
}

// The version, the logical screen and its colour table. The aspect ratio
// byte is 0, as giflib leaves it.
int EGifPutScreenDesc(GifFileType* gif, int width, int height, int colorRes, int backGround,
                      const ColorMapObject* colorMap) {
  if (gif->HasScreen) {
    gif->Error = E_GIF_ERR_HAS_SCRN_DSCR;
    return GIF_ERROR;
  }
  // Set before anything is written, so a descriptor whose write failed cannot be sent again.
  gif->HasScreen = true;
  gif->BitsPerPixel = colorMap != nullptr ? colorMap->BitsPerPixel : 0;
  const char* version = gif->Gif89 ? "GIF89a" : "GIF87a";
  // Table flag, colour resolution less 1, table size in bits less 1: a 32-colour map with colorRes
  // 8 gives 0x80 | 0x70 | 0x04 = 0xF4.
  int packed = (colorMap != nullptr ? 0x80 : 0x00) | ((colorRes - 1) << 4) |
               (colorMap != nullptr ? colorMap->BitsPerPixel - 1 : 0x07);
  if (colorMap != nullptr && colorMap->SortFlag) {
    packed |= 0x08;
  }
  bool written = Put(gif, version, 6) && PutWord(gif, width) && PutWord(gif, height) &&
                 PutByte(gif, packed) && PutByte(gif, backGround) && PutByte(gif, 0);
  for (int i = 0; written && colorMap != nullptr && i < colorMap->ColorCount; ++i) {
    const GifColorType& colour = colorMap->Colors[i];
    GifByteType rgb[3] = {colour.Red, colour.Green, colour.Blue};
    written = Put(gif, rgb, 3);
  }
  return Result(written);
}

int EGifPutExtensionLeader(GifFileType* gif, int extCode) {
  return Result(PutByte(gif, '!') && PutByte(gif, extCode));
}

int EGifPutExtensionBlock(GifFileType* gif, int extLen, const void* extension) {
  // The length takes one byte, so extLen must be at most 255 to match the data after it.
  return Result(PutByte(gif, extLen) && Put(gif, extension, extLen));
}

int EGifPutExtensionTrailer(GifFileType* gif) { return Result(PutByte(gif, 0)); }

int EGifPutExtension(GifFileType* gif, int extCode, int extLen, const void* extension) {
  // An extCode of 0 leaves out the introducer and code, writing just a sub-block and the
  // terminator.
  bool written = extCode == 0 ? PutByte(gif, extLen)
                              : PutByte(gif, '!') && PutByte(gif, extCode) && PutByte(gif, extLen);
  return Result(written && Put(gif, extension, extLen) && PutByte(gif, 0));
}

size_t EGifGCBToExtension(const GraphicsControlBlock* control, GifByteType* extension) {
  // Disposal 1, delay 3 and transparent index 16 give 0x05, 3, 0, 16. Without transparency the
  // last byte is 0xFF, which bit 0 being clear tells decoders to ignore.
  extension[0] = static_cast<GifByteType>(
      (control->TransparentColor == NO_TRANSPARENT_COLOR ? 0x00 : 0x01) |
      (control->UserInputFlag ? 0x02 : 0x00) | ((control->DisposalMode & 0x07) << 2));
  extension[1] = static_cast<GifByteType>(control->DelayTime & 0xFF);
  extension[2] = static_cast<GifByteType>((control->DelayTime >> 8) & 0xFF);
  extension[3] = static_cast<GifByteType>(control->TransparentColor);
  return 4;
}

// The image descriptor, its own colour table if any, and the LZW minimum
// code size (at least 2) that starts the image's data.
int EGifPutImageDesc(GifFileType* gif, int left, int top, int width, int height, bool interlace,
                     const ColorMapObject* colorMap) {
  // The image's own map wins over the screen's; 0 means there is neither.
  int bits = colorMap != nullptr ? colorMap->BitsPerPixel : gif->BitsPerPixel;
  if (bits == 0) {
    gif->Error = E_GIF_ERR_NO_COLOR_MAP;
    return GIF_ERROR;
  }
  int packed = (colorMap != nullptr ? 0x80 : 0x00) | (interlace ? 0x40 : 0x00) |
               (colorMap != nullptr ? colorMap->BitsPerPixel - 1 : 0);
  bool written = PutByte(gif, ',') && PutWord(gif, left) && PutWord(gif, top) &&
                 PutWord(gif, width) && PutWord(gif, height) && PutByte(gif, packed);
  for (int i = 0; written && colorMap != nullptr && i < colorMap->ColorCount; ++i) {
    const GifColorType& colour = colorMap->Colors[i];
    GifByteType rgb[3] = {colour.Red, colour.Green, colour.Blue};
    written = Put(gif, rgb, 3);
  }
  return Result(written && PutByte(gif, bits < 2 ? 2 : bits));
}

// A sub-block as it stands (its length first), or the empty one that ends
// the image's data.
int EGifPutCodeNext(GifFileType* gif, const GifByteType* codeBlock) {
  // The first byte counts the data after it, hence the + 1 to send the length byte as well.
  return Result(codeBlock != nullptr ? Put(gif, codeBlock, codeBlock[0] + 1) : PutByte(gif, 0));
}

int EGifCloseFile(GifFileType* gif, int* error) {
  if (gif == nullptr) {
    return GIF_ERROR;
  }
  // The trailer's result is not passed on: the gif is freed either way, its Error with it, so a
  // caller learns of a failure here from its own Output function.
  PutByte(gif, ';');
  delete gif;
  if (error != nullptr) {
    *error = 0;
  }
  return GIF_OK;
}

const char* GifErrorString(int errorCode) {
  switch (errorCode) {
    case E_GIF_ERR_OPEN_FAILED:
      return "Failed to open given file";
    case E_GIF_ERR_WRITE_FAILED:
      return "Failed to write to given file";
    case E_GIF_ERR_HAS_SCRN_DSCR:
      return "Screen descriptor has already been set";
    case E_GIF_ERR_HAS_IMAG_DSCR:
      return "Image descriptor is still active";
    case E_GIF_ERR_NO_COLOR_MAP:
      return "Neither global nor local color map";
    case E_GIF_ERR_DATA_TOO_BIG:
      return "Number of pixels bigger than width * height";
    case E_GIF_ERR_NOT_ENOUGH_MEM:
      return "Failed to allocate required memory";
    case E_GIF_ERR_DISK_IS_FULL:
      return "Write failed (disk full?)";
    case E_GIF_ERR_CLOSE_FAILED:
      return "Failed to close given file";
    case E_GIF_ERR_NOT_WRITEABLE:
      return "Given file was not opened for write";
    default:
      return "Unknown error";
  }
}

// giflib's writing calls as GifStream makes them (giflib/gif_lib.h), each
// writing what giflib 5.2 writes. The image data comes compressed already:
// only the code size goes before it, as EGifPutImageDesc writes it.
#include <gif_lib.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A count of 0 succeeds without calling Write. A short write records the error and returns false,
// so the && chains below send nothing more once one piece has failed.
bool Put(GifFileType* gif, const void* bytes, int count) {
  if (count == 0) {
    return true;
  }
  if (gif->Write(gif, static_cast<const GifByteType*>(bytes), count) != count) {
    gif->Error = E_GIF_ERR_WRITE_FAILED;
    return false;
  }
  return true;
}

bool PutByte(GifFileType* gif, int byte) {
  GifByteType value = static_cast<GifByteType>(byte);
  return Put(gif, &value, 1);
}

// Little-endian, as every GIF number.
bool PutWord(GifFileType* gif, int word) {
  GifByteType bytes[2] = {static_cast<GifByteType>(word & 0xff),
                          static_cast<GifByteType>((word >> 8) & 0xff)};
  return Put(gif, bytes, 2);
}

int Result(bool ok) { return ok ? GIF_OK : GIF_ERROR; }

// The smallest number of bits, at least 1, whose power of two reaches count: 2 gives 1, 5 gives 3
// and 256 gives 8.
int BitSize(int count) {
  int bits = 1;
  while ((1 << bits) < count) {
    ++bits;
  }
  return bits;
}

}  // namespace

extern "C" {

// Writes nothing yet. The braces zero every field, so the file has no palette and counts as GIF87a
// until EGifSetGifVersion is called, which has to happen before EGifPutScreenDesc writes the
// signature.
GifFileType* EGifOpen(void* userData, OutputFunc writeFunc, int* error) {
  auto* gif = new (std::nothrow) GifFileType{};
  if (gif == nullptr) {
    if (error != nullptr) {
      *error = E_GIF_ERR_NOT_ENOUGH_MEM;
    }
    return nullptr;
  }
  gif->UserData = userData;
  gif->Write = writeFunc;
  return gif;
}

void EGifSetGifVersion(GifFileType* gif, bool gif89) { gif->Gif89 = gif89; }

int EGifPutScreenDesc(GifFileType* gif, int width, int height, int colorRes, int backGround,
                      const ColorMapObject* colorMap) {
  if (gif->ScreenWritten) {
    gif->Error = E_GIF_ERR_HAS_SCRN_DSCR;
    return GIF_ERROR;
  }
  // Set before any byte goes out, so a second call is refused even when this one fails.
  gif->ScreenWritten = true;
  if (colorMap != nullptr) {
    // A copy of its own, so the caller's palette need not outlive this call. EGifPutImageDesc
    // falls back on the copy and EGifCloseFile frees it.
    gif->SColorMap = GifMakeMapObject(colorMap->ColorCount, colorMap->Colors);
    if (gif->SColorMap == nullptr) {
      gif->Error = E_GIF_ERR_NOT_ENOUGH_MEM;
      return GIF_ERROR;
    }
  }
  const char* version = gif->Gif89 ? "GIF89a" : "GIF87a";
  bool ok = Put(gif, version, 6) && PutWord(gif, width) && PutWord(gif, height);
  // Bit 7 says a palette follows, bits 4 to 6 hold colorRes - 1, bit 3 the sort flag and the low
  // three bits the palette's bits less one. Sixteen unsorted colours with colorRes 4 give 0x80 +
  // 0x30 + 3 = 0xb3.
  int packed = (colorMap != nullptr ? 0x80 : 0) | ((colorRes - 1) << 4) |
               (colorMap != nullptr ? colorMap->BitsPerPixel - 1 : 0) |
               (colorMap != nullptr && colorMap->SortFlag ? 0x08 : 0);
  GifByteType descriptor[3] = {static_cast<GifByteType>(packed),
                               static_cast<GifByteType>(backGround), 0};
  ok = ok && Put(gif, descriptor, 3);
  for (int i = 0; ok && colorMap != nullptr && i < colorMap->ColorCount; ++i) {
    const GifColorType& c = colorMap->Colors[i];
    GifByteType rgb[3] = {c.Red, c.Green, c.Blue};
    ok = Put(gif, rgb, 3);
  }
  return Result(ok);
}

int EGifPutExtensionLeader(GifFileType* gif, int extCode) {
  GifByteType leader[2] = {'!', static_cast<GifByteType>(extCode)};
  return Result(Put(gif, leader, 2));
}

// One sub-block, its length first. The length goes out as a single byte, so extLen must not exceed
// 255.
int EGifPutExtensionBlock(GifFileType* gif, int extLen, const void* extension) {
  return Result(PutByte(gif, extLen) && Put(gif, extension, extLen));
}

int EGifPutExtensionTrailer(GifFileType* gif) { return Result(PutByte(gif, 0)); }

// A complete extension with a single sub-block: leader, length, data and the 0 that ends it. An
// extCode of 0 leaves out the leader. Extensions of several sub-blocks are put together from the
// three calls above.
int EGifPutExtension(GifFileType* gif, int extCode, int extLen, const void* extension) {
  bool ok = extCode == 0 ? PutByte(gif, extLen)
                         : EGifPutExtensionLeader(gif, extCode) == GIF_OK && PutByte(gif, extLen);
  return Result(ok && Put(gif, extension, extLen) && PutByte(gif, 0));
}

// Fills the four bytes that the caller then passes on as extension data, so `extension` needs room
// for four. DISPOSE_DO_NOT with a transparent colour packs to 0x04 + 0x01 = 0x05, and a delay of
// 300 is stored as 0x2c, 0x01. NO_TRANSPARENT_COLOR leaves 0xff in the last byte, and the clear
// low bit of the first says to ignore it.
size_t EGifGCBToExtension(const GraphicsControlBlock* gcb, GifByteType* extension) {
  extension[0] = static_cast<GifByteType>(
      (gcb->TransparentColor == NO_TRANSPARENT_COLOR ? 0 : 0x01) | (gcb->UserInputFlag ? 0x02 : 0) |
      ((gcb->DisposalMode & 0x07) << 2));
  extension[1] = static_cast<GifByteType>(gcb->DelayTime & 0xff);
  extension[2] = static_cast<GifByteType>((gcb->DelayTime >> 8) & 0xff);
  extension[3] = static_cast<GifByteType>(gcb->TransparentColor);
  return 4;
}

// The descriptor, then the code size: the palette's bits, at least 2.
int EGifPutImageDesc(GifFileType* gif, int left, int top, int width, int height, bool interlace,
                     const ColorMapObject* colorMap) {
  // A local palette wins over the global one. One of them must exist even though only a local one
  // is written here, because the code size below comes from it.
  const ColorMapObject* map = colorMap != nullptr ? colorMap : gif->SColorMap;
  if (map == nullptr) {
    gif->Error = E_GIF_ERR_NO_COLOR_MAP;
    return GIF_ERROR;
  }
  bool ok = PutByte(gif, ',') && PutWord(gif, left) && PutWord(gif, top) &&
            PutWord(gif, width) && PutWord(gif, height);
  int packed = (colorMap != nullptr ? 0x80 | (colorMap->BitsPerPixel - 1) : 0) |
               (interlace ? 0x40 : 0);
  ok = ok && PutByte(gif, packed);
  for (int i = 0; ok && colorMap != nullptr && i < colorMap->ColorCount; ++i) {
    const GifColorType& c = colorMap->Colors[i];
    GifByteType rgb[3] = {c.Red, c.Green, c.Blue};
    ok = Put(gif, rgb, 3);
  }
  // Two colours need one bit but still go out as 2; sixteen give 4. The compressed blocks that
  // follow must have been made with this same code size.
  int codeSize = map->BitsPerPixel < 2 ? 2 : map->BitsPerPixel;
  return Result(ok && PutByte(gif, codeSize));
}

// A sub-block as it stands (its length first), or the empty one that ends
// the image data.
int EGifPutCodeNext(GifFileType* gif, const GifByteType* codeBlock) {
  // The length byte does not count itself, hence the + 1: a block that starts with 255 is 256
  // bytes long.
  return Result(codeBlock != nullptr ? Put(gif, codeBlock, codeBlock[0] + 1) : PutByte(gif, 0));
}

// Writes the trailer, then frees the palette and the handle even if that write failed, so `gif`
// must not be used afterwards. The error code is copied out first, and only on failure.
int EGifCloseFile(GifFileType* gif, int* errorCode) {
  if (gif == nullptr) {
    return GIF_ERROR;
  }
  bool ok = PutByte(gif, ';');
  if (!ok && errorCode != nullptr) {
    *errorCode = gif->Error;
  }
  GifFreeMapObject(gif->SColorMap);
  delete gif;
  return Result(ok);
}

// A palette of a power of two colours, as giflib requires.
ColorMapObject* GifMakeMapObject(int colorCount, const GifColorType* colorMap) {
  // BitSize rounds up, so only exact powers of two pass: 16 gives 4 bits and is accepted, while 10
  // also gives 4 and is refused. A single colour is refused too, since one bit means two.
  int bits = BitSize(colorCount);
  if (colorCount != (1 << bits)) {
    return nullptr;
  }
  auto* object = new (std::nothrow) ColorMapObject{};
  if (object == nullptr) {
    return nullptr;
  }
  object->Colors = new (std::nothrow) GifColorType[colorCount]{};
  if (object->Colors == nullptr) {
    delete object;
    return nullptr;
  }
  object->ColorCount = colorCount;
  object->BitsPerPixel = bits;
  if (colorMap != nullptr) {
    std::memcpy(object->Colors, colorMap, sizeof(GifColorType) * static_cast<size_t>(colorCount));
  }
  return object;
}

// Accepts null, which EGifCloseFile relies on when no global palette was set.
void GifFreeMapObject(ColorMapObject* object) {
  if (object != nullptr) {
    delete[] object->Colors;
    delete object;
  }
}

const char* GifErrorString(int errorCode) {
  switch (errorCode) {
    case E_GIF_ERR_WRITE_FAILED:
      return "Failed to write to given file";
    case E_GIF_ERR_HAS_SCRN_DSCR:
      return "Screen descriptor has already been set";
    case E_GIF_ERR_NO_COLOR_MAP:
      return "Neither global nor local color map";
    case E_GIF_ERR_DATA_TOO_BIG:
      return "Number of pixels bigger than width * height";
    case E_GIF_ERR_NOT_ENOUGH_MEM:
      return "Failed to allocate required memory";
    case E_GIF_ERR_CLOSE_FAILED:
      return "Failed to close given file";
    default:
      return "Unknown error";
  }
}

}  // extern "C"

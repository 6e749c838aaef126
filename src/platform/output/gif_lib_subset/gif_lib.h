#pragma once
// The few giflib calls the recorder makes (gif_recorder.cpp), for the builds
// that have no giflib: Debian has none for MinGW-w64. Each writes the bytes
// giflib 5.2 writes for it, so a recording made here is byte for byte the
// one made with giflib; the Windows tests compare the two.
#include <cstddef>

using GifByteType = unsigned char;

inline constexpr int GIF_ERROR = 0;
inline constexpr int GIF_OK = 1;

inline constexpr int E_GIF_ERR_OPEN_FAILED = 1;
inline constexpr int E_GIF_ERR_WRITE_FAILED = 2;
inline constexpr int E_GIF_ERR_HAS_SCRN_DSCR = 3;
inline constexpr int E_GIF_ERR_HAS_IMAG_DSCR = 4;
inline constexpr int E_GIF_ERR_NO_COLOR_MAP = 5;
inline constexpr int E_GIF_ERR_DATA_TOO_BIG = 6;
inline constexpr int E_GIF_ERR_NOT_ENOUGH_MEM = 7;
inline constexpr int E_GIF_ERR_DISK_IS_FULL = 8;
inline constexpr int E_GIF_ERR_CLOSE_FAILED = 9;
inline constexpr int E_GIF_ERR_NOT_WRITEABLE = 10;

inline constexpr int GRAPHICS_EXT_FUNC_CODE = 0xf9;
inline constexpr int APPLICATION_EXT_FUNC_CODE = 0xff;

inline constexpr int DISPOSE_DO_NOT = 1;
inline constexpr int NO_TRANSPARENT_COLOR = -1;

struct GifColorType {
  GifByteType Red, Green, Blue;
};

struct ColorMapObject {
  int ColorCount;
  int BitsPerPixel;
  bool SortFlag;
  GifColorType* Colors;
};

struct GraphicsControlBlock {
  int DisposalMode;
  bool UserInputFlag;
  int DelayTime;         // hundredths of a second
  int TransparentColor;  // or NO_TRANSPARENT_COLOR
};

struct GifFileType;
using OutputFunc = int (*)(GifFileType*, const GifByteType*, int);

struct GifFileType {
  int Error;       // the last error code
  void* UserData;  // as given to EGifOpen
  OutputFunc Output;
  bool Gif89;
  int BitsPerPixel;  // of the screen's colour map, for the images' code size
  bool HasScreen;
};

GifFileType* EGifOpen(void* userData, OutputFunc writeFunc, int* error);
void EGifSetGifVersion(GifFileType* gif, bool gif89);
ColorMapObject* GifMakeMapObject(int colorCount, const GifColorType* colorMap);
void GifFreeMapObject(ColorMapObject* object);
int EGifPutScreenDesc(GifFileType* gif, int width, int height, int colorRes, int backGround,
                      const ColorMapObject* colorMap);
int EGifPutExtensionLeader(GifFileType* gif, int extCode);
int EGifPutExtensionBlock(GifFileType* gif, int extLen, const void* extension);
int EGifPutExtensionTrailer(GifFileType* gif);
int EGifPutExtension(GifFileType* gif, int extCode, int extLen, const void* extension);
size_t EGifGCBToExtension(const GraphicsControlBlock* control, GifByteType* extension);
int EGifPutImageDesc(GifFileType* gif, int left, int top, int width, int height, bool interlace,
                     const ColorMapObject* colorMap);
int EGifPutCodeNext(GifFileType* gif, const GifByteType* codeBlock);
int EGifCloseFile(GifFileType* gif, int* error);
const char* GifErrorString(int errorCode);

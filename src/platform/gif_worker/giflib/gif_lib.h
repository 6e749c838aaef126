#pragma once
// The part of giflib's writing interface that GifStream uses, for the web
// page's worker: Debian has giflib for the native program only, not for
// WebAssembly. Names, values and the bytes written are giflib 5.2's, so
// that the worker's file equals the native program's byte for byte (the
// page's tests compare the two).
#include <cstddef>

#define GIF_ERROR 0
#define GIF_OK 1

#define APPLICATION_EXT_FUNC_CODE 0xff
#define GRAPHICS_EXT_FUNC_CODE 0xf9

#define DISPOSE_DO_NOT 1
#define NO_TRANSPARENT_COLOR (-1)

#define E_GIF_ERR_WRITE_FAILED 2
#define E_GIF_ERR_HAS_SCRN_DSCR 3
#define E_GIF_ERR_NO_COLOR_MAP 5
#define E_GIF_ERR_DATA_TOO_BIG 6
#define E_GIF_ERR_NOT_ENOUGH_MEM 7
#define E_GIF_ERR_CLOSE_FAILED 9

extern "C" {

typedef unsigned char GifByteType;

typedef struct GifColorType {
  GifByteType Red, Green, Blue;
} GifColorType;

typedef struct ColorMapObject {
  int ColorCount;
  int BitsPerPixel;
  bool SortFlag;
  GifColorType* Colors;
} ColorMapObject;

typedef struct GifFileType GifFileType;
typedef int (*OutputFunc)(GifFileType*, const GifByteType*, int);

struct GifFileType {
  void* UserData;
  int Error;
  OutputFunc Write;
  ColorMapObject* SColorMap;
  bool Gif89;
  bool ScreenWritten;
};

typedef struct GraphicsControlBlock {
  int DisposalMode;
  bool UserInputFlag;
  int DelayTime;  // hundredths of a second
  int TransparentColor;
} GraphicsControlBlock;

GifFileType* EGifOpen(void* userData, OutputFunc writeFunc, int* error);
void EGifSetGifVersion(GifFileType* gif, bool gif89);
int EGifPutScreenDesc(GifFileType* gif, int width, int height, int colorRes, int backGround,
                      const ColorMapObject* colorMap);
int EGifPutExtensionLeader(GifFileType* gif, int extCode);
int EGifPutExtensionBlock(GifFileType* gif, int extLen, const void* extension);
int EGifPutExtensionTrailer(GifFileType* gif);
int EGifPutExtension(GifFileType* gif, int extCode, int extLen, const void* extension);
size_t EGifGCBToExtension(const GraphicsControlBlock* gcb, GifByteType* extension);
int EGifPutImageDesc(GifFileType* gif, int left, int top, int width, int height, bool interlace,
                     const ColorMapObject* colorMap);
int EGifPutCodeNext(GifFileType* gif, const GifByteType* codeBlock);
int EGifCloseFile(GifFileType* gif, int* errorCode);

ColorMapObject* GifMakeMapObject(int colorCount, const GifColorType* colorMap);
void GifFreeMapObject(ColorMapObject* object);
const char* GifErrorString(int errorCode);

}  // extern "C"

/*
 * Hands out zeroed blocks that the Heap goes on owning; a request over the block or byte limit
 * ends the program.
 */
#include "platform/heap.h"

#include <new>

#include "platform/console.h"

namespace {

[[noreturn]] void OutOfMemory(const char* place) {
  ConsoleWrite("Runtime error 203 at ");
  ConsoleWrite(place);
  ConsoleWrite(".");
  ConsoleEndLine();
  ExitProgram(203);
}

}  // namespace

double* AllocateReals(Heap& heap, size_t count, const char* place) {
  size_t bytes = count * sizeof(double);
  if (heap.blockCount == Heap::kMaxBlocks || bytes > heap.bytesAvailable) {
    OutOfMemory(place);
  }
  // nothrow turns a failed allocation into null, so it ends in the same report.
  std::unique_ptr<double[]> block(new (std::nothrow) double[count]());
  if (!block) {
    OutOfMemory(place);
  }
  heap.bytesAvailable -= bytes;
  double* result = block.get();
  heap.blocks[heap.blockCount++] = std::move(block);
  return result;
}

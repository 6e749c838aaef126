// The screen in memory only: for scripted runs, snapshots and recordings.
#include "platform/display.h"

namespace {

class HeadlessDisplay final : public DisplayDevice {
 public:
  void Update(const Screen&, KeyBuffer&, DeviceEvents&) override {}
};

}  // namespace

std::unique_ptr<DisplayDevice> OpenHeadlessDisplay(std::string&) {
  return std::make_unique<HeadlessDisplay>();
}

/*
 * Runs a private sway in a temporary folder and drives it through command line tools, reading back
 * their output and screenshots. Start comes first: it settles the folders, the user and the
 * socket, from which Setup builds the identity and environment of each child, sway included.
 * Window state is picked out of the text of sway's tree, and a window's picture is cut from a
 * capture of the whole output by that state. The destructor ends the compositor, but not programs
 * handed to the caller by Run.
 */
#include "support/sway_session.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/files.h"
#include "support/png_pixels.h"
#include "support/screen_match.h"
#include "support/wait.h"

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds kStartLimit{60000};

// The sway socket in the runtime folder: the IPC one, or the Wayland one.
std::string SocketIn(const std::string& runtime, bool ipc) {
  // With the error code a folder that cannot be opened reads as an empty one instead of throwing,
  // so the caller gets "" and can ask again.
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(runtime, ignored)) {
    std::string name = entry.path().filename();
    bool isIpc = name.rfind("sway-ipc.", 0) == 0;
    // A lock file such as wayland-0.lock lies beside the socket and shares its prefix.
    bool isWayland = name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos;
    if (entry.is_socket(ignored) && (ipc ? isIpc : isWayland)) {
      // SWAYSOCK needs the full path, while WAYLAND_DISPLAY takes a bare name that clients look up
      // in XDG_RUNTIME_DIR.
      return ipc ? entry.path().string() : name;
    }
  }
  return "";
}

// The screenshot grim wrote, empty when there is none.
XSession::Picture ReadShot(const std::string& path) {
  PngPixels png = ReadPng(path);
  XSession::Picture picture;
  picture.width = png.width;
  picture.height = png.height;
  picture.rgb = std::move(png.rgb);
  return picture;
}

}  // namespace

bool SwaySession::Installed(std::string& missing) {
  for (const char* tool : {"sway", "swaymsg", "grim", "wtype"}) {
    if (!OnPath(tool)) {
      missing = tool;
      return false;
    }
  }
  return true;
}

bool SwaySession::Start(std::string& error, const std::string& mode, int scale) {
  folder_ = TemporaryFolder("sway_session");
  if (folder_.empty()) {
    error = "no temporary folder";
    return false;
  }
  chmod(folder_.c_str(), 0755);  // the session's user runs the program from here
  // For any other user user_ and group_ stay 0, which the chown below takes as no change of owner.
  if (geteuid() == 0) {
    passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
      error = "no user nobody to run sway as";
      return false;
    }
    user_ = nobody->pw_uid;
    group_ = nobody->pw_gid;
  }
  runtime_ = folder_ + "/runtime";
  fs::create_directory(runtime_);
  chmod(runtime_.c_str(), 0700);
  std::string home = folder_ + "/home";
  fs::create_directory(home);
  // Both folders must belong to the session's user: sway makes its sockets in the one and grim
  // writes its screenshot in the other. folder_ itself stays with the test's user.
  if (user_ != 0 && (chown(runtime_.c_str(), user_, group_) != 0 || chown(home.c_str(), user_, group_) != 0)) {
    error = "cannot give the runtime folder to nobody";
    return false;
  }
  program_ = folder_ + "/particles";
  fs::copy_file(PARTICLES_BINARY, program_);
  chmod(program_.c_str(), 0755);
  scale_ = scale;
  std::string config = folder_ + "/sway.conf";
  // The stream is a temporary, closed at the end of this statement, so the whole configuration is
  // on disk before sway starts.
  std::ofstream(config) << "xwayland disable\n"
                        << "output HEADLESS-1 mode " << mode << " scale " << scale << "\n"
                        << "default_border none\ndefault_floating_border none\n"
                        << "for_window [app_id=particles] floating enable\n";
  // socket_ is still empty here, so Setup leaves WAYLAND_DISPLAY and SWAYSOCK out of sway's own
  // environment.
  sway_ = std::make_unique<ChildProcess>(Setup(
      {.args = {"-c", config}, .program = "sway",
       .env = {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"},
       .ownGroup = true}));
  // The order matters: socket_ must be set before Message, since Setup names the sockets only once
  // it is known. Sockets alone do not count as started; sway must also answer a request.
  bool answering = WaitUntil([&] {
    socket_ = SocketIn(runtime_, false);
    return !socket_.empty() && !SocketIn(runtime_, true).empty() && !Message({"-t", "get_version"}).empty();
  }, kStartLimit, std::chrono::milliseconds(20));
  if (!answering) {
    error = "sway did not start: " + sway_->Err();
    return false;
  }
  return true;
}

SwaySession::~SwaySession() { Kill(); }

// Resetting sway_ makes a second call do nothing, so a test may kill the compositor itself and the
// destructor still runs without effect.
void SwaySession::Kill(int signal) {
  if (sway_) {
    sway_->Signal(signal);
    sway_->Wait(std::chrono::seconds(30));
    sway_.reset();
  }
}

ChildSetup SwaySession::Setup(ChildSetup setup) const {
  setup.user = user_;
  setup.group = group_;
  setup.onlyEnv = true;
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime_, "HOME=" + folder_ + "/home"};
  // The Wayland name is the one Start found, but the IPC path is looked up anew for each child.
  if (!socket_.empty()) {
    env.push_back("WAYLAND_DISPLAY=" + socket_);
    env.push_back("SWAYSOCK=" + SocketIn(runtime_, true));
  }
  setup.env.insert(setup.env.begin(), env.begin(), env.end());
  return setup;
}

std::unique_ptr<ChildProcess> SwaySession::Run(std::vector<std::string> args) const {
  return std::make_unique<ChildProcess>(Setup({.args = std::move(args), .program = program_}));
}

// A failure and an empty answer look the same to callers; Start takes both as not ready, and
// Window as no window.
std::string SwaySession::Message(const std::vector<std::string>& args) const {
  Outcome outcome = RunChild(Setup({.args = args, .program = "swaymsg"}), std::chrono::seconds(30));
  return outcome.status == 0 ? outcome.out : "";
}

namespace {

// The number after `"key": ` in `text` from `from` on, or -1.
int NumberAfter(const std::string& text, const std::string& key, size_t from) {
  size_t at = text.find("\"" + key + "\": ", from);
  // The 4 stands for two quotes, a colon and a space: for x the number starts 5 characters after
  // the match. A `from` of npos finds nothing and gives -1.
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 4);
}

// The string after `"key": ` in `text` from `from` on.
std::string StringAfter(const std::string& text, const std::string& key, size_t from) {
  size_t at = text.find("\"" + key + "\": \"", from);
  if (at == std::string::npos) {
    return "";
  }
  // One more than in NumberAfter, for the opening quote of the value. The value ends at the next
  // quote; escapes are not interpreted.
  at += key.size() + 5;
  return text.substr(at, text.find('"', at) - at);
}

}  // namespace

// sway's tree, pretty-printed: a window's node has no nodes inside it, its
// keys from "id" (first) through "rect", "fullscreen_mode" and "app_id" to
// "idle_inhibitors".
SwaySession::View SwaySession::Window() const {
  View view;
  std::string tree = Message({"-t", "get_tree"});
  size_t app = tree.find("\"app_id\": \"particles\"");
  // Searching backwards from the app id gives the nearest "id" before it, the start of the
  // window's own node. The leading quote in the pattern keeps it from matching the end of
  // "app_id".
  size_t node = app == std::string::npos ? std::string::npos : tree.rfind("\"id\": ", app);
  if (node == std::string::npos) {
    return view;
  }
  size_t rect = tree.find("\"rect\": {", node);
  // A rect after the app id would be another node's. A missing one is npos, the largest value, and
  // fails the same test.
  view.found = rect < app;
  view.x = NumberAfter(tree, "x", rect);
  view.y = NumberAfter(tree, "y", rect);
  view.width = NumberAfter(tree, "width", rect);
  view.height = NumberAfter(tree, "height", rect);
  view.fullScreen = NumberAfter(tree, "fullscreen_mode", node) == 1;
  view.idleInhibitor = StringAfter(tree, "application", app);
  return view;
}

bool SwaySession::WaitForWindow(std::chrono::milliseconds limit) const {
  return WaitUntil([&] { return Window().found; }, limit, std::chrono::milliseconds(50));
}

XSession::Picture SwaySession::Capture() const {
  // The screenshot goes into home because the session's user may not write in folder_.
  std::string path = folder_ + "/home/shot.png";
  Outcome outcome = RunChild(Setup({.args = {path}, .program = "grim"}), std::chrono::seconds(30));
  XSession::Picture picture = outcome.status == 0 ? ReadShot(path) : XSession::Picture{};
  // Removed after every capture, so that a later one cannot read an old screenshot.
  unlink(path.c_str());
  return picture;
}

XSession::Picture SwaySession::CaptureWindow() const {
  View view = Window();
  XSession::Picture whole = Capture();
  if (!view.found || whole.width == 0) {
    return {};
  }
  // The tree gives layout units and grim gives output pixels: at scale 2, x = 100 and width 640
  // become 200 and 1280. A window hanging over the right or bottom edge is trimmed, as Crop would
  // refuse it whole; one that starts left of or above the output gives an empty picture.
  int x0 = view.x * scale_;
  int y0 = view.y * scale_;
  int width = std::min(view.width * scale_, whole.width - x0);
  int height = std::min(view.height * scale_, whole.height - y0);
  if (x0 < 0 || y0 < 0 || width <= 0 || height <= 0) {
    return {};
  }
  return Crop(whole, PicturePlace{x0, y0, width, height});
}

int SwaySession::Type(const std::vector<std::string>& args) const {
  return RunChild(Setup({.args = args, .program = "wtype"}), std::chrono::seconds(30)).status;
}

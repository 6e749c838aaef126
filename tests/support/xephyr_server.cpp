/*
 * Runs Xephyr as a client of a private Xvfb. The host must start first, because its display name
 * becomes Xephyr's DISPLAY; if it fails, Xephyr is not tried and the host's error is returned.
 */
#include "support/xephyr_server.h"

#include "support/files.h"

bool XephyrServer::Installed() { return OnPath("Xephyr") && XvfbServer::Installed(); }

bool XephyrServer::Start(std::string& error) {
  if (!host_.Start(error, "3200x1200x24", {})) {
    return false;
  }
  return xephyr_.StartProgram("Xephyr", {"+xinerama", "-screen", "1920x1080", "-screen", "1024x768"},
                              {"DISPLAY=" + host_.Name()}, 0, error);
}

bool XephyrServer::StartResizable(std::string& error) {
  if (!host_.Start(error, "3200x1200x24", {})) {
    return false;
  }
  return xephyr_.StartProgram("Xephyr", {"-resizeable", "-screen", "1920x1080"}, {"DISPLAY=" + host_.Name()}, 0,
                              error);
}

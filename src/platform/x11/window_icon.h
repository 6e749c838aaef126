#pragma once
#include <string>
#include <vector>

// The window's icon is the installed one (scripts/make-icon.sh draws it
// from the program's own picture at build time): the PNG files of the
// sizes a panel and a window switcher use, found beside the program as
// built (icons/) or installed (../share/icons/hicolor/).

// The icons as _NET_WM_ICON holds them: for each size its width, its
// height and its 0xAARRGGBB pixels, one item each. Empty when none is
// found.
std::vector<unsigned long> WindowIconProperty();

// The same from the PNG files in `folder` laid out as the hicolor theme
// is (16x16/apps/particles.png...).
std::vector<unsigned long> WindowIconProperty(const std::string& folder);

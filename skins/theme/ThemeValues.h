// The attribute value forms of theme files: rectangles, positions, colours,
// state names, numbers and yes-flags. Only the leading part of a value is read,
// so "1,2,3,4 junk" is a rectangle while "1,2,3" is not one.
#pragma once

#include "gfx/SkinTypes.h"

#include <cstdint>
#include <string>

namespace theme_values {

// Four numbers separated by commas, blanks allowed around each.
bool ParseRect(const std::string& text, SkinRect& out);
bool ParsePos(const std::string& text, SkinPoint& out);
// "#" and three hexadecimal pairs, either case.
bool ParseColor(const std::string& text, SkinColor& out);
// A control state name (case-sensitive): "Normal" 0 to "HiddenMouseOver" 7.
bool ParseState(const std::string& text, int32_t& out);
// A decimal number with optional sign after leading blanks; 0 when there is
// none. Values beyond 32 bits saturate.
int32_t ParseInt(const std::string& text);
// "yes" in any case.
bool IsYes(const std::string& text);
// " %d.%d" reading major 1, minor 0.
bool IsVersionOne(const std::string& text);

}  // namespace theme_values

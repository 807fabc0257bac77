// How archive names are spelled: UTF-8, as pax records always and GNU tar's
// plain headers today hold them, or the system's own code page, as older
// writers left them. Plain C++; on Windows the code page is the ANSI one.
#pragma once

#include <cstddef>
#include <string>

// Whether the bytes are well-formed UTF-8 (IsValidUtf8) is the framework's.
#include "Utf8.h"

// A stored name as UTF-8: kept when it is valid UTF-8, else read in the
// system's code page (Latin-1 where there is none).
std::string NameToUtf8(const std::string& stored);

// The characters a name takes in a path of the system (UTF-16 units): for
// valid UTF-8 its characters, else its bytes, as a code page spells them.
size_t NameUnits(const std::string& name);

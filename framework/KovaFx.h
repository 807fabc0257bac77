// The whole framework layer in one include, for the UI code's precompiled header.
#pragma once

#include "core/Object.h"
#include "core/Module.h"
#include "core/String.h"
#include "core/Collections.h"
#include "core/Exception.h"
#include "core/Time.h"
#include "core/File.h"
#include "core/MemFile.h"
#include "core/FileFind.h"
#include "core/Archive.h"

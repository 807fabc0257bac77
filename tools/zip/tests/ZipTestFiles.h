// Files, folders and peer runs for the ZIP tests.
#pragma once

#include "HostTool.h"

#include <string>
#include <vector>

namespace ziptest {

// Text that deflates well, and bytes that do not (the same for a given seed).
std::string CompressibleText(size_t size);
std::string RandomBytes(size_t size, unsigned seed);

bool MakeFolder(const std::string& path);
bool Exists(const std::string& path);
// Every file and folder below a folder, relative to it, sorted.
std::vector<std::string> Tree(const std::string& folder);

// Runs an archive call and gives the code of the CZipException it raised: 0 for
// none, -1 for another exception.
int ZipErrorOf(void (*call)(void*), void* context);
template <typename Call>
int ZipErrorOf(Call call)
{
    return ZipErrorOf([](void* c) { (*static_cast<Call*>(c))(); }, &call);
}

// Extracts every entry of an archive into the folder with our reader.
void ExtractAll(const std::string& archivePath, const std::string& folder);

// Runs a shell script on the host (no quotes in it); the output of it, or, when
// the bound (by default the running case's own) ran out first, what it wrote by
// then and a line that says so.
std::string Shell(const std::string& script, int timeoutSeconds = 0);
// The host path of a path under the scratch folder.
std::string Host(const std::string& path);

}  // namespace ziptest

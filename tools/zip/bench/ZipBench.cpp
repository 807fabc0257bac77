// Adds a folder tree to a new archive, or extracts an archive into a folder, and
// prints the seconds it took (measured here, without the process start-up).
//   zip_bench add ARCHIVE FOLDER      zip_bench extract ARCHIVE FOLDER
#include "ZipArchive.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

namespace {

// Puts the folder's own entry in before its contents and calls itself for each subfolder. A failed
// file makes the result false, but the rest are still tried.
bool AddTree(CZipArchive& zip, const std::string& folder)
{
    if (!zip.AddFile(folder.c_str()))
        return false;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    // A folder that cannot be listed still counts as added, because its own entry is already in.
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool ok = true;
    do {
        std::string name = found.cFileName;
        // Following "." would recurse without end and ".." would climb out of the tree; continue
        // still runs the FindNextFileA in the loop condition.
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = AddTree(zip, path) && ok;
        else
            ok = zip.AddFile(path.c_str()) && ok;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "add") != 0 && std::strcmp(argv[1], "extract") != 0)) {
        std::fprintf(stderr, "usage: zip_bench add|extract ARCHIVE FOLDER\n");
        return 2;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    bool ok = true;
    try {
        CZipArchive zip;
        if (std::strcmp(argv[1], "add") == 0) {
            zip.Open(argv[2], CZipArchive::create);
            ok = AddTree(zip, argv[3]);
        } else {
            zip.Open(argv[2], CZipArchive::openReadOnly);
            for (int i = 0; i < zip.GetEntryCount(); ++i)
                ok = zip.ExtractEntry(i, argv[3]) && ok;
        }
        // Closing inside the try and before the second counter reading puts its time in the result
        // and its exceptions in the handler below.
        zip.Close();
    } catch (CException* e) {
        char message[512];
        e->GetErrorMessage(message, sizeof message);
        std::fprintf(stderr, "failed: %s\n", message);
        e->Delete();
        return 1;
    }
    QueryPerformanceCounter(&end);
    // The cast keeps the fraction: 5,000,000 ticks at 10,000,000 per second print 0.500. A run
    // with failed entries still prints its time, but exits with 1.
    std::printf("%.3f\n", static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
    return ok ? 0 : 1;
}

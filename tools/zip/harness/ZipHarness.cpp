// The ZIP classes from outside, for checks against peer tools and for the
// benchmark: adds files (folders with everything below them) to an archive, or
// extracts every entry, and prints the seconds it took (measured here, without
// the process start-up).
//   zip_harness add ARCHIVE FILE...     a new archive, or more entries in an existing one
//   zip_harness extract ARCHIVE FOLDER
// A failure exits non-zero: with the ZIP error code (1 to 17) and its meaning,
// 30 for a file error of the system, 20 when a file could not be added.
#include "ZipArchive.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

namespace {

const char* const ZipErrorTexts[] = {
    "",
    "other error",
    "unexpected end of the deflate stream",
    "deflate dictionary needed",
    "zlib file error",
    "zlib stream error",
    "damaged deflate data",
    "out of memory",
    "zlib buffer error",
    "zlib version error",
    "damaged or unsupported archive",
    "CRC-32 of an entry differs",
    "spanning without a disk-change callback",
    "the disk change was cancelled",
    "spanning on a drive that is not removable",
    "more volumes than the numbering allows",
    "file name too long",
    "too large for the ZIP format (4 GB)",
};

bool AddTree(CZipArchive& zip, const std::string& path)
{
    if (!zip.AddFile(path.c_str())) {
        std::fprintf(stderr, "could not add %s\n", path.c_str());
        return false;
    }
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool ok = true;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..")
            ok = AddTree(zip, path + "\\" + name) && ok;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    bool add = argc >= 4 && std::strcmp(argv[1], "add") == 0;
    bool extract = argc == 4 && std::strcmp(argv[1], "extract") == 0;
    if (!add && !extract) {
        std::fprintf(stderr, "usage: zip_harness add ARCHIVE FILE... | extract ARCHIVE FOLDER\n");
        return 2;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    bool ok = true;
    try {
        CZipArchive zip;
        if (add) {
            bool exists = GetFileAttributesA(argv[2]) != INVALID_FILE_ATTRIBUTES;
            zip.Open(argv[2], exists ? CZipArchive::openExisting : CZipArchive::create);
            for (int i = 3; i < argc; ++i)
                ok = AddTree(zip, argv[i]) && ok;
        } else {
            zip.Open(argv[2], CZipArchive::openReadOnly);
            for (int i = 0; i < zip.GetEntryCount(); ++i) {
                if (!zip.ExtractEntry(i, argv[3])) {
                    std::fprintf(stderr, "could not extract entry %d\n", i);
                    ok = false;
                }
            }
        }
        zip.Close();
    } catch (CZipException* e) {
        int code = e->m_iCause;
        const char* text = code >= 1 && code <= 17 ? ZipErrorTexts[code] : "unknown";
        std::fprintf(stderr, "ZIP error %d: %s (%s)\n", code, text, static_cast<LPCSTR>(e->m_szFileName));
        e->Delete();
        return code;
    } catch (CException* e) {
        char message[512];
        e->GetErrorMessage(message, sizeof message);
        std::fprintf(stderr, "file error: %s\n", message);
        e->Delete();
        return 30;
    }
    QueryPerformanceCounter(&end);
    std::printf("%.3f\n", static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
    return ok ? 0 : 20;
}

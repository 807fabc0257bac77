/*
 * Builds input for ZIP tests and checks what comes back. The text and byte makers are
 * deterministic, so a test can rebuild the expected content instead of keeping a copy. Extraction
 * reports failures straight to gtest, while error probes turn a thrown exception into a number to
 * compare. Folder listings come back sorted, and shell runs return plain text, so both can be
 * compared directly.
 */
#include "ZipTestFiles.h"

#include "TestEnv.h"
#include "ZipArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <windows.h>

namespace ziptest {

std::string CompressibleText(size_t size)
{
    // The longest word has 8 characters, so the last one overshoots by at most 7; the spare 16
    // cover that and the final resize cuts it off.
    static const char* const words[] = {"archive ", "volume ", "entry ", "header ", "deflate\n", "kova "};
    std::string text;
    text.reserve(size + 16);
    unsigned state = 7;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        // The high bits choose the word because the low bits of such a generator repeat quickly.
        // From state 7 the first pick is 52332 % 6 = 0, "archive ", so a size of 3 gives "arc".
        text += words[(state >> 16) % 6];
    }
    text.resize(size);
    return text;
}

std::string RandomBytes(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    unsigned state = seed;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte varies best; seed 0 gives 60 as its first byte.
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

bool MakeFolder(const std::string& path)
{
    // The error code counts only when the creation failed. Parent folders are not created, so make
    // the outer one first.
    return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

void Collect(const std::string& folder, const std::string& prefix, std::vector<std::string>& out)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = found.cFileName;
        // Following these two entries would make the recursion endless.
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The trailing backslash tells a folder from a file, and an empty folder still shows
            // up: "a\", then "a\b.txt".
            out.push_back(prefix + name + "\\");
            Collect(folder + "\\" + name, prefix + name + "\\", out);
        } else {
            out.push_back(prefix + name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace

std::vector<std::string> Tree(const std::string& folder)
{
    std::vector<std::string> out;
    Collect(folder, "", out);
    // The search order depends on the file system, so sorting makes lists comparable. A folder
    // that can't be opened gives an empty list.
    std::sort(out.begin(), out.end());
    return out;
}

int ZipErrorOf(void (*call)(void*), void* context)
{
    try {
        call(context);
    } catch (CZipException* e) {
        // The code is copied out first, because Delete may free the exception.
        int code = e->m_iCause;
        e->Delete();
        return code;
    } catch (CException* e) {
        e->Delete();
        return -1;
    }
    return 0;
}

void ExtractAll(const std::string& archivePath, const std::string& folder)
{
    CZipArchive zip;
    try {
        zip.Open(archivePath.c_str(), CZipArchive::openReadOnly);
        // ASSERT_TRUE returns from the function at the first entry that fails, which is why this
        // function must return void.
        for (int i = 0; i < zip.GetEntryCount(); ++i)
            ASSERT_TRUE(zip.ExtractEntry(i, folder.c_str())) << i;
        zip.Close();
    } catch (CException* e) {
        char message[512];
        e->GetErrorMessage(message, sizeof message);
        CZipException* zipError = dynamic_cast<CZipException*>(e);
        ADD_FAILURE() << archivePath << ": " << message << " (ZIP code " << (zipError ? zipError->m_iCause : 0)
                      << ")";
        e->Delete();
    }
}

std::string Shell(const std::string& script, int timeoutSeconds)
{
    HostToolRun run = RunHostTool("sh", {"-c", script}, timeoutSeconds);
    // The marker makes a tool that did not start differ from one that ran and wrote nothing.
    return run.started ? run.output : std::string("(not started)");
}

std::string Host(const std::string& path)
{
    return HostPath(kova::testing::ScratchDir() + path);
}

}  // namespace ziptest

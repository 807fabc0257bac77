// libFuzzer target: the language list (nls.ini) and a language's texts, read
// as CLang reads them from the program's folder. The input is the list, then
// a NUL, then the texts of the list's first language, written to the file its
// code names. Every language listed has a name and is chosen by its index;
// every text asked for comes back as a string, and the English key stands for
// a text the file does not have.
#include "audrel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The program's folder of this process: nls.ini and nls/, gone when the run ends.
struct Folder {
    std::string root;
    Folder()
    {
        char name[] = "/tmp/kova-lang-fuzz-XXXXXX";
        Check(mkdtemp(name) != nullptr);
        root = name;
        Check(mkdir((root + "/nls").c_str(), 0700) == 0);
    }
    ~Folder()
    {
        unlink((root + "/nls.ini").c_str());
        rmdir((root + "/nls").c_str());
        rmdir(root.c_str());
    }
};

void Write(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr);
    Check(std::fwrite(data, 1, size, file) == size || size == 0);
    Check(std::fclose(file) == 0);
}

// A code that names a file inside nls/ (a code from the list is taken as it is).
bool PlainName(const std::string& code)
{
    return !code.empty() && code != "." && code != ".." && code.find('/') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folder folder;
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    size_t listSize = split ? static_cast<size_t>(split - data) : size;
    Write(folder.root + "/nls.ini", data, listSize);

    CLang lang;
    if (lang.Init(folder.root.c_str()) != 0) {
        Check(lang.GetLangNumber() == 0);
        return 0;
    }
    int count = lang.GetLangNumber();
    Check(count > 0 && count <= CLang::kMaxLanguages);
    for (int i = 0; i < count; ++i)
        Check(*lang.GetLangName(i) != '\0');

    // The first language's code, as choosing it by its index sets it.
    lang.SetLangIndex(0);
    std::string code = lang.GetLang();
    Check(lang.GetLangIndex() == 0);
    if (!split || !PlainName(code))
        return 0;
    std::string texts = folder.root + "/nls/" + code + ".txt";
    Write(texts, split + 1, size - listSize - 1);
    lang.SetLangIndex(0);

    // Every key the file could hold, and keys it cannot.
    std::string body(reinterpret_cast<const char*>(split + 1), size - listSize - 1);
    size_t start = 0;
    for (int lines = 0; start < body.size() && lines < 64; ++lines) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        std::string line = body.substr(start, end - start);
        std::string key = line.substr(0, line.find('='));
        const char* text = lang.GetText(key.c_str());
        Check(text != nullptr);
        Check(key[0] == '\0' || *text != '\0');  // the key as C asks for it: up to a NUL
        start = end + 1;
    }
    // Longer than a key the file can give.
    const std::string absent(CLang::kMaxKeyLength + 1, 'k');
    Check(lang.GetText(absent.c_str()) == absent.c_str());
    Check(lang.GetText(nullptr) == nullptr);
    for (int i = 1; i < count; ++i)
        lang.SetLangIndex(i);
    unlink(texts.c_str());
    return 0;
}

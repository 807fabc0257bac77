// tarvex1.exe for the tests: a stand-in for the outside image maker that
// keeps its command line and its messages and nothing else. Never shipped.
//
// Read from the command line (each field "<marker>value<marker>"): the
// dialog (":!?dlg:"), the progress bar (":!?pro:"), the image (":!~img:"),
// the folder (":!~dir:"), the label (":!~lbl:"), the doubled file count
// (":!?fileno:") and the list file (":!~ctrl:", one path a line).
// Beside it, "tarvex1.scenario" says how to behave:
//   end <hex>        wParam of the closing 0x423 (default 55AA)
//   die <n>          exits without a word after n files
//   stall            after its first question, says nothing more
//   delay <ms>       pause after each file
//   send             sends its 0x423 and waits for the answer (a minute at
//                    most) before it closes the image and ends, where it
//                    otherwise posts it once the image is closed
// For every file it asks WM_USER (a 0 answer stops it: 0x423 with 0), posts
// 0x466 and moves the progress bar; it posts 0x465 first. The image is whole
// 2048-byte sectors: one with the label, then each file padded to a sector.
// Like an image maker that streams, it creates the image before it looks for
// the files and writes each one as it goes; an image among its own files is
// logged ("own image") as it reads it.
// "tarvex1.log" gets the command line and every question with its answer;
// "tarvex1.list" a copy of the list file's bytes.
#include <windows.h>
#include <commctrl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string g_folder;

void Log(const char* format, ...)
{
    FILE* log = std::fopen((g_folder + "\\tarvex1.log").c_str(), "ab");
    if (!log)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
    std::fputc('\n', log);
    std::fclose(log);
}

std::string ReadFile(const std::string& path)
{
    std::string text;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

std::string Field(const std::string& line, const std::string& marker)
{
    size_t first = line.find(marker);
    if (first == std::string::npos)
        return std::string();
    size_t start = first + marker.size();
    size_t end = line.find(marker, start);
    return end == std::string::npos ? std::string() : line.substr(start, end - start);
}

std::string Scenario(const std::string& scenario, const std::string& word, bool* found)
{
    size_t pos = 0;
    while (pos < scenario.size()) {
        size_t end = scenario.find('\n', pos);
        if (end == std::string::npos)
            end = scenario.size();
        std::string line = scenario.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == word || line.compare(0, word.size() + 1, word + " ") == 0) {
            *found = true;
            return line.size() > word.size() ? line.substr(word.size() + 1) : std::string();
        }
        pos = end + 1;
    }
    *found = false;
    return std::string();
}

void Walk(const std::string& folder, std::vector<std::string>* files)
{
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            Walk(folder + "\\" + name, files);
        else
            files->push_back(folder + "\\" + name);
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
}

void AddItem(std::string path, std::vector<std::string>* files)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        Log("missing %s", path.c_str());
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        Walk(path, files);
    else
        files->push_back(path);
}

bool SamePath(const std::string& a, const std::string& b)
{
    char fullA[MAX_PATH] = "", fullB[MAX_PATH] = "";
    return ::GetFullPathNameA(a.c_str(), MAX_PATH, fullA, nullptr) &&
           ::GetFullPathNameA(b.c_str(), MAX_PATH, fullB, nullptr) && _stricmp(fullA, fullB) == 0;
}

bool g_sendEnd = false;

// The closing 0x423: posted once the image is closed, or sent (the image
// still open) and answered before the image maker closes it and ends.
void End(HWND dialog, WPARAM result, FILE* out)
{
    if (g_sendEnd) {
        DWORD_PTR answer = 0;
        bool answered = ::SendMessageTimeoutA(dialog, 0x423, result, 0, SMTO_NORMAL, 60000, &answer) != 0;
        Log("end sent %s", answered ? "answered" : "unanswered");
    }
    if (out)
        std::fclose(out);
    if (!g_sendEnd)
        ::PostMessageA(dialog, 0x423, result, 0);
}

void Pad(std::string* sector)
{
    sector->resize((sector->size() + 2047) / 2048 * 2048, '\0');
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char path[MAX_PATH];
    DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    g_folder.assign(path, length);
    g_folder.erase(g_folder.find_last_of("\\/"));

    std::string line = ::GetCommandLineA();
    Log("start %s", line.c_str());
    HWND dialog = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(Field(line, ":!?dlg:").c_str(), nullptr, 16)));
    HWND bar = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(Field(line, ":!?pro:").c_str(), nullptr, 16)));
    std::string image = Field(line, ":!~img:");
    std::string label = Field(line, ":!~lbl:");

    FILE* out = std::fopen(image.c_str(), "wb");
    std::vector<std::string> files;
    std::string folder = Field(line, ":!~dir:");
    if (!folder.empty())
        AddItem(folder, &files);
    std::string list = Field(line, ":!~ctrl:");
    if (!list.empty()) {
        std::string text = ReadFile(list);
        FILE* copy = std::fopen((g_folder + "\\tarvex1.list").c_str(), "wb");
        if (copy) {
            std::fwrite(text.data(), 1, text.size(), copy);
            std::fclose(copy);
        }
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            if (end > pos)
                AddItem(text.substr(pos, end - pos), &files);
            pos = end + 1;
        }
    }

    std::string scenario = ReadFile(g_folder + "\\tarvex1.scenario");
    bool found = false;
    std::string endValue = Scenario(scenario, "end", &found);
    WPARAM result = found ? std::strtoul(endValue.c_str(), nullptr, 16) : 0x55AA;
    std::string dieAt = Scenario(scenario, "die", &found);
    int die = found ? std::atoi(dieAt.c_str()) : -1;
    bool stall = false;
    Scenario(scenario, "stall", &stall);
    int delay = std::atoi(Scenario(scenario, "delay", &found).c_str());
    Scenario(scenario, "send", &g_sendEnd);

    ::PostMessageA(dialog, 0x465, 0, 0);
    ::PostMessageA(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(files.size()));
    std::string bytes = "KOVA IMAGE " + label;
    Pad(&bytes);
    size_t sectors = bytes.size() / 2048;
    if (out) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fflush(out);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (static_cast<int>(i) == die) {
            Log("died");
            return 3;
        }
        DWORD_PTR answer = 0;
        if (!::SendMessageTimeoutA(dialog, WM_USER, 0, 0, SMTO_NORMAL, 30000, &answer))
            answer = 0;
        Log("ask %u %X", static_cast<unsigned>(i + 1), static_cast<unsigned>(answer));
        if (stall) {
            // Says nothing more until its dialog is gone, or a minute passed.
            for (int n = 0; n < 1200 && ::IsWindow(dialog); ++n)
                ::Sleep(50);
            Log("stalled");
            return 4;
        }
        if (answer != 0x400) {
            Log("stopped");
            End(dialog, 0, out);
            return 0;
        }
        if (SamePath(files[i], image))
            Log("own image %s", files[i].c_str());
        std::string content = ReadFile(files[i]);
        Pad(&content);
        sectors += content.size() / 2048;
        if (out) {
            std::fwrite(content.data(), 1, content.size(), out);
            std::fflush(out);
        }
        ::PostMessageA(dialog, 0x466, 0, 0);
        ::PostMessageA(bar, PBM_SETPOS, i + 1, 0);
        if (delay > 0)
            ::Sleep(static_cast<DWORD>(delay));
    }
    if (die >= 0 && static_cast<size_t>(die) >= files.size()) {
        Log("died");
        return 3;
    }
    Log("image %u sectors", static_cast<unsigned>(sectors));
    Log("end %X", static_cast<unsigned>(result));
    End(dialog, result, out);
    return 0;
}

#include "audrel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "AnsiText.h"

namespace {

#ifdef _WIN32
const char kSeparator = '\\';
#else
const char kSeparator = '/';
#endif

CLang* g_lastLang = nullptr;

// Reads one physical line into buf (at most size-1 characters, NUL-terminated).
// A longer line is consumed whole and reported through overlong, so that a line
// is counted and read the same way and never spills into the next one.
bool ReadLine(FILE* file, char* buf, size_t size, bool* overlong)
{
    size_t length = 0;
    int c;
    bool any = false;
    *overlong = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (length + 1 < size)
            buf[length++] = static_cast<char>(c);
        else
            *overlong = true;
        if (c == '\n')
            break;
    }
    buf[length] = '\0';
    return any;
}

// Clears the line end: the last character, then the one before it, while they
// are control characters, on lines of two or more characters.
void ClearLineEnd(char* line)
{
    size_t length = std::strlen(line);
    if (length < 2)
        return;
    for (int i = 0; i < 2 && length > 0; ++i) {
        unsigned char last = static_cast<unsigned char>(line[length - 1]);
        if (last >= 0x20)
            break;
        line[--length] = '\0';
    }
}

// A file saved as UTF-8 (with the byte-order mark, or well-formed UTF-8 beyond
// ASCII, as Debian's editors write it) is read as UTF-8; any other in the ANSI
// code page, as Windows' own editors wrote it. The file is read from its start
// again afterwards.
bool ReadsAsUtf8(FILE* file)
{
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    std::rewind(file);
    return SkipUtf8Mark(&text) || LooksLikeUtf8(text);
}

// A line of a UTF-8 file in the ANSI code page, in place (never longer). A
// character the code page has no place for shows as its stand-in.
void LineToAnsi(char* line, bool firstLine)
{
    std::string text = line;
    if (firstLine)
        SkipUtf8Mark(&text);
    std::string ansi;
    Utf8ToAnsi(text, &ansi);
    std::memcpy(line, ansi.c_str(), ansi.size() + 1);
}

bool CopyBounded(char* dest, size_t size, const char* src)
{
    size_t length = std::strlen(src);
    if (length >= size)
        return false;
    std::memcpy(dest, src, length + 1);
    return true;
}

template <typename T>
T* LoadPointer(T* const volatile* p)
{
    return __atomic_load_n(const_cast<T**>(p), __ATOMIC_ACQUIRE);
}

template <typename T>
void StorePointer(T* volatile* p, T* value)
{
    __atomic_store_n(const_cast<T**>(p), value, __ATOMIC_RELEASE);
}

}  // namespace

struct CLang::Texts {
    char** keys = nullptr;
    char** texts = nullptr;
    int count = 0;
    Texts* next = nullptr;
};

CLang::CLang() : m_texts(nullptr), m_retired(nullptr), m_langCount(0), m_langIndex(0)
{
    std::memset(m_lang, 0, sizeof m_lang);
    std::memset(m_defaultLang, 0, sizeof m_defaultLang);
    std::memset(m_datDir, 0, sizeof m_datDir);
    std::memset(m_listPath, 0, sizeof m_listPath);
    std::memset(m_codes, 0, sizeof m_codes);
    std::memset(m_names, 0, sizeof m_names);
    g_lastLang = this;
}

CLang::~CLang()
{
    Clear();
    while (m_retired) {
        Texts* next = m_retired->next;
        free_strings(m_retired->keys);
        free_strings(m_retired->texts);
        delete m_retired;
        m_retired = next;
    }
    for (int i = 0; i < kMaxLanguages; ++i) {
        std::free(m_codes[i]);
        std::free(m_names[i]);
    }
    // A pointer to a destroyed table would be handed out otherwise.
    if (g_lastLang == this)
        g_lastLang = nullptr;
}

int CLang::Init(const char* folder)
{
    if (!folder)
        return -1;
    char datDir[kPathSize];
    char listPath[kPathSize];
    int n1 = std::snprintf(datDir, sizeof datDir, "%s%cnls", folder, kSeparator);
    int n2 = std::snprintf(listPath, sizeof listPath, "%s%cnls.ini", folder, kSeparator);
    if (n1 < 0 || n2 < 0 || n1 >= kPathSize || n2 >= kPathSize)
        return -1;
    std::memcpy(m_datDir, datDir, sizeof datDir);
    std::memcpy(m_listPath, listPath, sizeof listPath);
    std::strcpy(m_defaultLang, "en");
    std::strcpy(m_lang, m_defaultLang);

    for (int i = 0; i < kMaxLanguages; ++i) {
        std::free(m_codes[i]);
        std::free(m_names[i]);
        m_codes[i] = m_names[i] = nullptr;
    }
    m_langCount = 0;
    m_langIndex = 0;

    FILE* file = std::fopen(m_listPath, "rb");
    if (!file)
        return -1;
    const bool utf8 = ReadsAsUtf8(file);
    char line[kListLineLimit + 1];
    bool overlong;
    bool first = true;
    while (m_langCount < kMaxLanguages && ReadLine(file, line, sizeof line, &overlong)) {
        const bool firstLine = first;
        first = false;
        if (overlong)
            continue;
        ClearLineEnd(line);
        if (utf8)
            LineToAnsi(line, firstLine);
        char* comma = std::strchr(line, ',');
        if (!comma)
            continue;
        *comma = '\0';
        const char* code = line;
        const char* name = comma + 1;
        // A code that could never be selected, or no code at all, is no language.
        if (!*code || std::strlen(code) >= kCodeSize)
            continue;
        if (!*name)
            name = code;
        if (add_string(m_codes, m_langCount, code) != 0)
            break;
        if (add_string(m_names, m_langCount, name) != 0) {
            std::free(m_codes[m_langCount]);
            m_codes[m_langCount] = nullptr;
            break;
        }
        ++m_langCount;
    }
    std::fclose(file);
    if (m_langCount == 0)
        return -1;
    for (int i = 0; i < m_langCount; ++i)
        if (std::strcmp(m_codes[i], m_lang) == 0)
            m_langIndex = i;
    return 0;
}

int CLang::SetLang(const char* code)
{
    char wanted[kCodeSize];
    if (!code || !*code)
        code = "en";
    if (!CopyBounded(wanted, sizeof wanted, code))
        return -1;
    if (m_langCount <= 0)
        return -1;
    int index = -1;
    for (int i = 0; i < m_langCount; ++i) {
        if (std::strcmp(m_codes[i], wanted) == 0) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return -1;

    std::strcpy(m_lang, wanted);
    m_langIndex = index;
    Clear();
    int result = Load();
    // The English keys are the texts: "en" works without a file.
    return std::strcmp(wanted, "en") == 0 ? 0 : result;
}

int CLang::SetLangIndex(int index)
{
    if (index < 0 || index >= m_langCount)
        return 0;
    return SetLang(m_codes[index]);
}

const char* CLang::GetLang()
{
    return m_lang;
}

int CLang::GetLangIndex()
{
    return m_langIndex;
}

int CLang::GetLangNumber()
{
    return m_langCount;
}

const char* CLang::GetLangName(int index)
{
    if (index < 0 || index >= m_langCount)
        return "";
    return m_names[index];
}

const char* CLang::GetDatDir()
{
    return m_datDir;
}

const char* CLang::GetText(const char* key)
{
    if (!key || !*key)
        return key;
    Texts* texts = LoadPointer(&m_texts);
    if (!texts)
        return key;
    for (int i = 0; i < texts->count; ++i) {
        if (std::strcmp(texts->keys[i], key) == 0)
            return texts->texts[i];
    }
    return key;
}

int CLang::Load()
{
    char path[kPathSize];
    int n = std::snprintf(path, sizeof path, "%s%c%s.txt", m_datDir, kSeparator, m_lang);
    if (n > 0 && n < kPathSize && LoadLang(path) == 0)
        return 0;
    n = std::snprintf(path, sizeof path, "%s%c%s", m_datDir, kSeparator, m_lang);
    if (n > 0 && n < kPathSize && LoadLang(path) == 0)
        return 0;
    return -1;
}

int CLang::LoadLang(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return -1;

    char line[kTextLineLimit + 1];
    bool overlong;
    int lines = 0;
    while (ReadLine(file, line, sizeof line, &overlong))
        ++lines;
    std::rewind(file);

    Texts* texts = new (std::nothrow) Texts;
    if (texts) {
        texts->keys = static_cast<char**>(std::calloc(lines + 1, sizeof(char*)));
        texts->texts = static_cast<char**>(std::calloc(lines + 1, sizeof(char*)));
    }
    if (!texts || !texts->keys || !texts->texts) {
        if (texts) {
            std::free(texts->keys);
            std::free(texts->texts);
        }
        delete texts;
        std::fclose(file);
        return -1;
    }

    const bool utf8 = ReadsAsUtf8(file);
    int result = 0;
    bool first = true;
    while (texts->count < lines && ReadLine(file, line, sizeof line, &overlong)) {
        const bool firstLine = first;
        first = false;
        if (overlong)
            continue;
        ClearLineEnd(line);
        if (utf8)
            LineToAnsi(line, firstLine);
        char* equals = std::strchr(line, '=');
        if (!equals)
            continue;
        *equals = '\0';
        const char* key = line;
        const char* text = equals + 1;
        // An empty key can never be asked for, and an empty text would leave a
        // hole in the table: both fall back to the English key.
        if (!*key || !*text || std::strlen(key) > kMaxKeyLength)
            continue;
        if (add_string(texts->keys, texts->count, key) != 0) {
            result = -1;
            break;
        }
        if (add_string(texts->texts, texts->count, text) != 0) {
            std::free(texts->keys[texts->count]);
            texts->keys[texts->count] = nullptr;
            result = -1;
            break;
        }
        ++texts->count;
    }
    std::fclose(file);

    // Publish only a complete table; the previous one is retired, not freed.
    Texts* old = LoadPointer(&m_texts);
    StorePointer(&m_texts, texts);
    if (old) {
        old->next = m_retired;
        m_retired = old;
    }
    return result;
}

int CLang::Clear()
{
    Texts* old = LoadPointer(&m_texts);
    StorePointer(&m_texts, static_cast<Texts*>(nullptr));
    if (old) {
        old->next = m_retired;
        m_retired = old;
    }
    return 0;
}

int CLang::add_string(char** table, int index, const char* string)
{
    if (!table || !string || !*string)
        return -1;
    size_t length = std::strlen(string);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy)
        return -1;
    std::memcpy(copy, string, length + 1);
    table[index] = copy;
    return 0;
}

const char* CLang::get_string(char** table, int index)
{
    return table ? table[index] : nullptr;
}

int CLang::free_strings(char** table)
{
    if (!table)
        return -1;
    for (int i = 0; table[i]; ++i)
        std::free(table[i]);
    std::free(table);
    return 0;
}

CLang* GetLangPointer()
{
    return g_lastLang;
}

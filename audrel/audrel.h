// The exported interface of the audio conversion library `audrel`.
#pragma once

#if defined(_WIN32) && defined(AUDREL_BUILD)
#define AUDREL_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(AUDREL_STATIC)
#define AUDREL_API __declspec(dllimport)
#else
#define AUDREL_API
#endif

// The table of translated texts. The key of every text is its English wording:
// GetText returns the current language's text, or the key when there is none.
class AUDREL_API CLang {
public:
    enum {
        kCodeSize = 32,
        kPathSize = 260,
        kMaxLanguages = 32,
        kListLineLimit = 259,
        kTextLineLimit = 519,
        kMaxKeyLength = 259,
    };

    CLang();
    ~CLang();

    int Init(const char* folder);
    int SetLang(const char* code);
    int SetLangIndex(int index);
    const char* GetLang();
    int GetLangIndex();
    int GetLangNumber();
    const char* GetLangName(int index);
    const char* GetDatDir();
    const char* GetText(const char* key);

private:
    struct Texts;

    int Load();
    int LoadLang(const char* path);
    int Clear();
    static int add_string(char** table, int index, const char* string);
    static const char* get_string(char** table, int index);
    static int free_strings(char** table);

    char m_lang[kCodeSize];
    char m_defaultLang[kCodeSize];
    char m_datDir[kPathSize];
    char m_listPath[kPathSize];
    // The loaded language file. Look-ups on other threads may still hold texts
    // of a table that a language switch replaces, so replaced tables are kept
    // until the object is destroyed; the current one is published as one pointer.
    Texts* volatile m_texts;
    Texts* m_retired;
    char* m_codes[kMaxLanguages + 1];
    char* m_names[kMaxLanguages + 1];
    int m_langCount;
    int m_langIndex;
};

// The CLang object constructed last, or null before any.
AUDREL_API CLang* GetLangPointer();

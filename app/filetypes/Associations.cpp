// The file-type associations under HKEY_CLASSES_ROOT. The extension keys are
// shared with every other program on the machine: claiming one keeps the
// type it named, giving it up puts that back, and only what Kova wrote is
// ever deleted.
#include "KovaApp.h"
#include "KovaAppServices.h"
#include "base/MessageBoxSeam.h"
#include "hub/AppServices.h"
#include "settings/AppSettings.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <stdio.h>
#include <string.h>

namespace {

// Kova's own values beside what it changes: a key's default value before
// Kova took it over ("" when it had none), and a mark on the keys Kova made
// itself. Giving a type up puts the first back and removes nothing that
// these do not say is Kova's.
const char kPreviousValue[] = "KovaPrevious";
const char kCreatedValue[] = "KovaCreated";

// A text value of a key below HKEY_CLASSES_ROOT (the default value when
// name is null); false when the key or the value cannot be read.
bool ReadText(const char* keyName, const char* valueName, CString& value)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char text[1024] = "";
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    LONG result = ::RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    ::RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    text[size < sizeof text ? size : sizeof text - 1] = '\0';
    value = text;
    return true;
}

bool ReadDefault(const char* keyName, CString& value) { return ReadText(keyName, nullptr, value); }

bool HasValue(const char* keyName, const char* valueName)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    bool there = ::RegQueryValueExA(key, valueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return there;
}

void DeleteValue(const char* keyName, const char* valueName)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    ::RegDeleteValueA(key, valueName);
    ::RegCloseKey(key);
}

// The value goes when it still holds what Kova wrote there.
void DeleteValueIf(const char* keyName, const char* valueName, const char* written)
{
    CString value;
    if (ReadText(keyName, valueName, value) && value.CompareNoCase(written) == 0)
        DeleteValue(keyName, valueName);
}

// A key with neither values nor subkeys goes; anything in it keeps it.
bool DeleteKeyIfEmpty(const char* keyName)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD subkeys = 0, values = 0;
    LONG result = ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                     nullptr, nullptr, nullptr);
    ::RegCloseKey(key);
    return result == ERROR_SUCCESS && subkeys == 0 && values == 0 &&
           ::RegDeleteKeyA(HKEY_CLASSES_ROOT, keyName) == ERROR_SUCCESS;
}

bool KeyExists(const char* keyName)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

bool WriteMark(const char* keyName)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD one = 1;
    LONG result = ::RegSetValueExA(key, kCreatedValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    ::RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

bool WriteValue(const char* keyName, const char* valueName, const char* text)
{
    HKEY key;
    if (::RegCreateKeyExA(HKEY_CLASSES_ROOT, keyName, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    LONG result = ::RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                   static_cast<DWORD>(strlen(text) + 1));
    ::RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

CString CommandText(const char* program)
{
    CString command;
    command.Format("\"%s\" \"%%1\"", program);
    return command;
}

CString ExtensionKey(const FileTypeInfo* type)
{
    CString key;
    key.Format(".%s", type->ext);
    return key;
}

CString CommandKey(const FileTypeInfo* type) { return CString(type->progId) + "\\shell\\open\\command"; }

CString ProgramPath(const KovaProgramFiles& files)
{
    if (!files.ProgramPath().IsEmpty())
        return files.ProgramPath();
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

bool IsAssociatedKind(int kind) { return (kind & (kTypeAudio | kTypePlayList | kTypeMedia)) != 0; }

}  // namespace

int CKovaApp::GetRegisteredTypeName(LPCSTR ext, CString& name)
{
    if (!ext || !*ext)
        return -1;
    CString key;
    key.Format(".%s", ext);
    CString progId;
    if (!ReadDefault(key, progId) || progId.IsEmpty() || !ReadDefault(progId, name))
        return -1;
    return 0;
}

int CKovaApp::CheckAssociation(int row, LPCSTR program)
{
    if (row < 0 || row >= KovaFileTypes().Types().GetSize() || !program)
        return 0;
    FileTypeInfo* type = KovaFileTypes().Types()[row];
    type->claimed = 0;
    int count = 0;
    CString value;
    if (ReadDefault(ExtensionKey(type), value) && value.CompareNoCase(type->progId) == 0)
        ++count;
    if (ReadDefault(CommandKey(type), value) && value.CompareNoCase(CommandText(program)) == 0)
        ++count;
    if (count == 2)
        type->claimed = 1;
    return 0;
}

namespace {

CString IconText(const FileTypeInfo* type, LPCSTR program)
{
    // The icon is named by its resource id (a negative index), not by its
    // position among the program's icons.
    CString icon;
    icon.Format("%s,-%d", program, type->icon);
    return icon;
}

// Sets the default value of a key to Kova's text. A key that was not there
// is marked as Kova's; a value that was there (or none, in a key that was)
// is kept beside it to be given back. A value that already reads as Kova's
// is left, with whatever marks it has: one that nobody marked is not Kova's
// to give back.
bool TakeDefault(const CString& key, const char* text)
{
    if (!KeyExists(key))
        return WriteValue(key, nullptr, text) && WriteMark(key);
    CString current;
    const bool hasDefault = ReadDefault(key, current);
    if (hasDefault && current.CompareNoCase(text) == 0)
        return true;
    // Another program's value since Kova's last claim is the one to give
    // back, not what Kova kept before that program came.
    if (!WriteValue(key, kPreviousValue, hasDefault ? static_cast<LPCSTR>(current) : ""))
        return false;
    return WriteValue(key, nullptr, text);
}

// Gives back what TakeDefault took: the kept value returns (or the default
// value goes when there was none) while the key still holds Kova's text;
// a program that took it since keeps it. Kova's marks go in any case, and a
// key Kova made goes once nothing else is in it.
void GiveBackDefault(const CString& key, const char* text)
{
    const bool created = HasValue(key, kCreatedValue);
    if (!created && !HasValue(key, kPreviousValue))
        return;
    CString value, previous;
    if (ReadDefault(key, value) && value.CompareNoCase(text) == 0) {
        if (ReadText(key, kPreviousValue, previous) && !previous.IsEmpty())
            WriteValue(key, nullptr, previous);
        else
            DeleteValue(key, nullptr);
    }
    DeleteValue(key, kPreviousValue);
    DeleteValue(key, kCreatedValue);
    if (created)
        DeleteKeyIfEmpty(key);
}

void ClaimExtension(const FileTypeInfo* type, const CString& extensionKey)
{
    // Everything else of a key that was there (its content type, perceived
    // type, ShellNew, OpenWithProgids) is not Kova's and stays as it is.
    const bool made = !KeyExists(extensionKey);
    if (TakeDefault(extensionKey, type->progId) && made)
        WriteValue(extensionKey, "Content Type", type->mime);
}

void UnclaimExtension(const FileTypeInfo* type, const CString& extensionKey)
{
    if (HasValue(extensionKey, kCreatedValue))
        DeleteValueIf(extensionKey, "Content Type", type->mime);
    GiveBackDefault(extensionKey, type->progId);
}

// A ProgID of that name may be another program's already: its description,
// icon and command are kept beside Kova's and given back like the
// extension's type.
void ClaimProgId(const FileTypeInfo* type, LPCSTR program)
{
    const CString commandKey = CommandKey(type);
    if (!KeyExists(commandKey))
        TakeDefault(type->progId, type->description);
    TakeDefault(CString(type->progId) + "\\DefaultIcon", IconText(type, program));
    TakeDefault(commandKey, CommandText(program));
}

void UnclaimProgId(const FileTypeInfo* type, LPCSTR program)
{
    const CString progId = type->progId;
    const CString commandKey = CommandKey(type);
    CString value;
    // A command another program wrote under the ProgID since stays, and with
    // it everything of the ProgID.
    if (!ReadDefault(commandKey, value) || value.CompareNoCase(CommandText(program)) != 0)
        return;
    GiveBackDefault(commandKey, CommandText(program));
    DeleteKeyIfEmpty(progId + "\\shell\\open");
    DeleteKeyIfEmpty(progId + "\\shell");
    GiveBackDefault(progId + "\\DefaultIcon", IconText(type, program));
    GiveBackDefault(progId, type->description);
}

}  // namespace

int CKovaApp::SetAssociation(int row, LPCSTR program)
{
    if (row < 0 || row >= KovaFileTypes().Types().GetSize() || !program)
        return 0;
    const FileTypeInfo* type = KovaFileTypes().Types()[row];
    if (!type->claimed) {
        UnclaimExtension(type, ExtensionKey(type));
        UnclaimProgId(type, program);
        return 0;
    }
    ClaimExtension(type, ExtensionKey(type));
    ClaimProgId(type, program);
    return 0;
}

int CKovaApp::CheckAllAssociations()
{
    CString program = ProgramPath(m_services->files);
    int result = 0;
    for (int i = 0; i < KovaFileTypes().Types().GetSize(); ++i) {
        if (!IsAssociatedKind(KovaFileTypes().Types()[i]->kind))
            continue;
        CheckAssociation(i, program);
        if (!KovaFileTypes().Types()[i]->claimed)
            result = -1;
    }
    return result;
}

int CKovaApp::WriteAllAssociations()
{
    CString program = ProgramPath(m_services->files);
    for (int i = 0; i < KovaFileTypes().Types().GetSize(); ++i) {
        if (IsAssociatedKind(KovaFileTypes().Types()[i]->kind))
            SetAssociation(i, program);
    }
    // The shell caches associations and icons.
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return 0;
}

bool CKovaApp::ReclaimAssociations(CWnd* owner)
{
    if (!ReadSetting(KovaSettings::kClaimType) || KovaFileTypes().Types().GetSize() == 0)
        return false;
    if (CheckAllAssociations() == 0)
        return false;
    if (KovaMessageBox(owner ? owner->GetSafeHwnd() : nullptr,
                       UITranslate("Some files not been associated with me,reclaim them?"), "",
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    for (int i = 0; i < KovaFileTypes().Types().GetSize(); ++i)
        KovaFileTypes().Types()[i]->claimed = 1;
    WriteAllAssociations();
    return true;
}

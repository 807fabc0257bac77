// The file-type associations under HKEY_CLASSES_ROOT. Only keys that name our
// ProgID (or hold our command) are ever deleted or rewritten: the extension
// keys are shared with every other program on the machine.
#include "KovaApp.h"
#include "base/MessageBoxSeam.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <stdio.h>
#include <string.h>

namespace {

// The default value of a key below HKEY_CLASSES_ROOT; false when the key or
// the value cannot be read.
bool ReadDefault(const char* keyName, CString& value)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char text[1024] = "";
    // One byte is held back for the terminator, since registry text may be stored without one. A
    // value of more than 1023 bytes fails with ERROR_MORE_DATA and counts as unreadable.
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    LONG result = ::RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    ::RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    text[size < sizeof text ? size : sizeof text - 1] = '\0';
    value = text;
    return true;
}

// A key that is there but cannot be opened for reading counts as missing.
bool KeyExists(const char* keyName)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

bool WriteValue(const char* keyName, const char* valueName, const char* text)
{
    HKEY key;
    // Creates the key with any missing parents, or opens it when it exists. A null valueName
    // writes the key's default value.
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
    // Both parts are quoted so that paths with blanks stay whole: C:\My Apps\p.exe gives "C:\My
    // Apps\p.exe" "%1", where the shell puts the file for %1. CheckAssociation and SetAssociation
    // compare against this exact text, so a new format makes older entries count as foreign.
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

CString ProgramPath(const CKovaApp* app)
{
    // A path that was set wins; otherwise it is the running executable's own.
    if (!app->m_strProgramPath.IsEmpty())
        return app->m_strProgramPath;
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
    // Two steps: the default value of ".ext" names the ProgID, and the default value of the
    // ProgID's key is the type's name. ext comes without its dot.
    if (!ReadDefault(key, progId) || progId.IsEmpty() || !ReadDefault(progId, name))
        return -1;
    return 0;
}

int CKovaApp::CheckAssociation(int row, LPCSTR program)
{
    if (row < 0 || row >= m_fileTypes.GetSize() || !program)
        return 0;
    FileTypeInfo* type = m_fileTypes[row];
    // The answer is left in claimed, not in the return value, which is 0 in every case. A bad row
    // or a null program returns before any flag is touched.
    type->claimed = 0;
    int count = 0;
    CString value;
    if (ReadDefault(ExtensionKey(type), value) && value.CompareNoCase(type->progId) == 0)
        ++count;
    if (ReadDefault(CommandKey(type), value) && value.CompareNoCase(CommandText(program)) == 0)
        ++count;
    // Both halves must be ours. An extension that names our ProgID while the command starts a
    // program at another path is not claimed.
    if (count == 2)
        type->claimed = 1;
    return 0;
}

// Acts on the row's claimed flag, so the caller sets that first: nonzero writes the association, 0
// takes it back.
int CKovaApp::SetAssociation(int row, LPCSTR program)
{
    if (row < 0 || row >= m_fileTypes.GetSize() || !program)
        return 0;
    const FileTypeInfo* type = m_fileTypes[row];
    CString extensionKey = ExtensionKey(type);
    CString commandKey = CommandKey(type);
    CString command = CommandText(program);
    CString value;
    if (!type->claimed) {
        // Unclaiming gives up what is ours; another program's ProgID on the
        // extension, and its commands, stay as they are.
        if (ReadDefault(extensionKey, value) && value.CompareNoCase(type->progId) == 0)
            ::SHDeleteKeyA(HKEY_CLASSES_ROOT, extensionKey);
        // Compared with this program's full command, so a command written for a copy at another
        // path stays.
        if (ReadDefault(commandKey, value) && value.CompareNoCase(command) == 0)
            ::SHDeleteKeyA(HKEY_CLASSES_ROOT, commandKey);
        return 0;
    }
    // Asked before the first write, because WriteValue creates the key and a later test would find
    // it. Only a new key gets our content type.
    if (!KeyExists(extensionKey)) {
        WriteValue(extensionKey, nullptr, type->progId);
        WriteValue(extensionKey, "Content Type", type->mime);
    } else {
        WriteValue(extensionKey, nullptr, type->progId);  // the content type stays
    }
    // The icon is named by its resource id (a negative index), not by its
    // position among the program's icons.
    CString icon;
    // For icon 120 this gives "<program>,-120".
    icon.Format("%s,-%d", program, type->icon);
    // This has to come before the command is written below, which creates the key. An existing
    // command key means the ProgID's description is left alone.
    if (!KeyExists(commandKey))
        WriteValue(type->progId, nullptr, type->description);
    WriteValue(CString(type->progId) + "\\DefaultIcon", nullptr, icon);
    WriteValue(commandKey, nullptr, command);
    return 0;
}

int CKovaApp::CheckAllAssociations()
{
    CString program = ProgramPath(this);
    int result = 0;
    for (int i = 0; i < m_fileTypes.GetSize(); ++i) {
        if (!IsAssociatedKind(m_fileTypes[i]->kind))
            continue;
        CheckAssociation(i, program);
        // The loop goes on after a miss so that the claimed flag of every associated row is fresh.
        // The result is 0 only when none of them is missing.
        if (!m_fileTypes[i]->claimed)
            result = -1;
    }
    return result;
}

// Rows with claimed at 0 are taken back, not skipped, so the flags must hold the wanted state
// before the call.
int CKovaApp::WriteAllAssociations()
{
    CString program = ProgramPath(this);
    for (int i = 0; i < m_fileTypes.GetSize(); ++i) {
        if (IsAssociatedKind(m_fileTypes[i]->kind))
            SetAssociation(i, program);
    }
    // The shell caches associations and icons.
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return 0;
}

bool CKovaApp::ReclaimAssociations(CWnd* owner)
{
    // Off unless the setting is there and nonzero. This test stands first, so that the registry is
    // not read and the user not asked without need.
    if (!GetProfileInt("Settings", "ClaimType", 0) || m_fileTypes.GetSize() == 0)
        return false;
    if (CheckAllAssociations() == 0)
        return false;
    if (KovaMessageBox(owner ? owner->GetSafeHwnd() : nullptr,
                       UITranslate("Some files not been associated with me,reclaim them?"), "",
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // CheckAllAssociations has just cleared the flag of each lost type. Without this loop
    // WriteAllAssociations would give those types up instead of claiming them.
    for (int i = 0; i < m_fileTypes.GetSize(); ++i)
        m_fileTypes[i]->claimed = 1;
    WriteAllAssociations();
    return true;
}

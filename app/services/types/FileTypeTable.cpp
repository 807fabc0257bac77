// The file-type table: the rows, the type tests, the icon lists, the filters
// and the lists that show the types.
#include "types/FileTypeTable.h"

#include "NameRules.h"
#include "PlayerEngine.h"
#include "audrel.h"
#include "helpers/PathHelpers.h"
#include "tools/ToolEntries.h"

#include <ctype.h>
#include <string.h>

namespace {

struct TypeRow {
    const char* ext;
    const char* description;
    int icon;
    const char* progId;
    const char* mime;
    int kind;
};

// The texts are the system's own, spelling included; the row index is the
// item data of the type lists and the position of the icon in the icon lists.
const TypeRow kTypeRows[] = {
    {"ac3", "AC3 File", 503, "Ac3AudioFile", "audio/x-ac3", kTypeMedia},
    {"aif", "Apple audio file", 504, "AifAudioFile", "audio/x-aif", kTypeAudio},
    {"au", "SUN audio file", 503, "SunAudioFile", "audio/x-au", kTypeAudio},
    {"avi", "Avi file", 517, "AVIAudioFile", "audio/x-avi", kTypeMedia},
    {"avr", "AVR file", 508, "AVRAudioFile", "audio/x-avr", kTypeAudio},
    {"cda", "CD Audio file", 514, "CDAudioFile", "audio/x-cda", kTypeMedia},
    {"cdr", "CD music file", 509, "CDRAudioFile", "audio/x-cdr", kTypeAudio},
    {"hcom", "HCOM audio file", 512, "HcomAudioFile", "audio/x-hcom", kTypeAudio},
    {"m3u", "MP3 list file", 511, "M3UPlayListFile", "audio/x-m3u", kTypePlayList},
    {"mp1", "MPEG1 audio file", 517, "MPEG1AudioFile", "audio/x-mpeg1", kTypeAudio},
    {"mp2", "MPEG2 audio file", 502, "MPEG2AudioFile", "audio/x-mpeg2", kTypeAudio},
    {"mp3", "MPEG3 audio file", 510, "MPEG3AudioFile", "audio/x-mpeg3", kTypeAudio},
    {"ogg", "Vorbis file", 506, "OGGAudioFile", "audio/x-ogg", kTypeAudio},
    {"pls", "Play list file", 516, "PLSPlayListFile", "audio/x-pls", kTypePlayList},
    {"raw", "RAW audio file", 507, "RawAudioFile", "audio/x-raw", kTypeAudio},
    {"sb", "SB file", 515, "SbAudioFile", "audio/x-sb", kTypeAudio},
    {"snd", "NeXT sound file", 506, "SNDAudioFile", "audio/x-snd", kTypeAudio},
    {"vob", "DVD media file", 505, "VobAudioFile", "audio/x-vob", kTypeMedia},
    {"voc", "Creative auido file", 505, "VocAudioFile", "audio/x-voc", kTypeAudio},
    {"wav", "Windows WAV file", 501, "WAVAudioFile", "audio/x-wav", kTypeAudio},
    {"wma", "Windows Media Audio", 501, "WMAAudioFile", "audio/xms-wma", kTypeAudio},
    {"wve", "WVE file", 513, "WveAudioFile", "audio/x-wve", kTypeAudio},
    {"tgz", "TGZ file", 500, "TGZFile", "dat/x-tgz", kTypeArchive},
    {"zip", "ZIP file", 500, "ZIPFile", "dat/x-zip", kTypeArchive},
    {"iso", "ISO file", 500, "ISOFile", "dat/x-iso", kTypeImage},
    {"rawcd", "RawCD file", 500, "RawCDFile", "dat/x-rawcd", kTypeImage},
    // The M3U other players write in UTF-8, which the list reader takes as
    // such. Last, so that every earlier row keeps its index.
    {"m3u8", "MP3 list file", 511, "M3U8PlayListFile", "audio/x-mpegurl", kTypePlayList},
};

CString LowerExt(const char* path)
{
    CString ext = GetPathExt(path);
    ext.MakeLower();
    return ext;
}

}  // namespace

bool IsMp3Name(const char* path)
{
    CString ext = LowerExt(path);
    return ext.GetLength() >= 3 && ext[0] == 'm' && ext[1] == 'p' && isdigit(static_cast<unsigned char>(ext[2]));
}

namespace {

bool g_holdTypeIcons = false;

// A row's image is at the row's index; an icon's image is its first row's.
void MapTypeIcons(const CArray<FileTypeInfo*, FileTypeInfo*>& rows, CMap<int, int, int, int>* map)
{
    map->RemoveAll();
    for (int i = 0; i < rows.GetSize(); ++i) {
        int known;
        if (!map->Lookup(rows[i]->icon, known))
            (*map)[rows[i]->icon] = i;
    }
}

}  // namespace

void KovaHoldTypeIcons(bool hold)
{
    g_holdTypeIcons = hold;
}

KovaFileTypeTable::KovaFileTypeTable()
{
    m_iconImages.InitHashTable(17);
}

KovaFileTypeTable::~KovaFileTypeTable() { Clear(); }

void KovaFileTypeTable::Clear()
{
    for (int i = 0; i < m_types.GetSize(); ++i)
        delete m_types[i];
    m_types.RemoveAll();
}

void KovaFileTypeTable::Build()
{
    Clear();
    for (const TypeRow& row : kTypeRows)
        m_types.Add(new FileTypeInfo(row.ext, row.progId, row.mime, row.description, row.icon, row.kind));
    if (g_holdTypeIcons) {
        m_smallIcons.DeleteImageList();
        m_largeIcons.DeleteImageList();
        MapTypeIcons(m_types, &m_iconImages);
    } else {
        DrawIcons();
    }
}

void KovaFileTypeTable::DrawIcons()
{
    CImageList* small = &m_smallIcons;
    CImageList* large = &m_largeIcons;
    const int rows = static_cast<int>(m_types.GetSize());
    const int cxSmall = ::GetSystemMetrics(SM_CXSMICON), cySmall = ::GetSystemMetrics(SM_CYSMICON);
    const int cxLarge = ::GetSystemMetrics(SM_CXICON), cyLarge = ::GetSystemMetrics(SM_CYICON);
    small->DeleteImageList();
    large->DeleteImageList();
    // One image per row from the start, blank until its icon is drawn in:
    // a row whose icon cannot be loaded keeps the images after it at their
    // rows' indices, and a list grown by one image copies its bitmaps at
    // each add.
    small->Create(cxSmall, cySmall, ILC_COLOR4 | ILC_MASK, rows, 1);
    large->Create(cxLarge, cyLarge, ILC_COLOR4 | ILC_MASK, rows, 1);
    small->SetImageCount(rows);
    large->SetImageCount(rows);
    MapTypeIcons(m_types, &m_iconImages);
    HINSTANCE module = AfxGetResourceHandle();
    // Rows share icons: each is loaded once (every load makes and frees a
    // window-system object, a round trip to the Wine server).
    struct Loaded {
        int id;
        HICON small, large;
    };
    CArray<Loaded, const Loaded&> loaded;
    for (int i = 0; i < rows; ++i) {
        int id = m_types[i]->icon;
        Loaded icon = {id, nullptr, nullptr};
        int at = 0;
        while (at < loaded.GetSize() && loaded[at].id != id)
            ++at;
        if (at < loaded.GetSize()) {
            icon = loaded[at];
        } else {
            icon.small = static_cast<HICON>(
                ::LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, cxSmall, cySmall, 0));
            icon.large = static_cast<HICON>(
                ::LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, cxLarge, cyLarge, 0));
            loaded.Add(icon);
        }
        if (icon.small && icon.large) {
            small->Replace(i, icon.small);
            large->Replace(i, icon.large);
        }
    }
    for (int i = 0; i < loaded.GetSize(); ++i) {
        if (loaded[i].small)
            ::DestroyIcon(loaded[i].small);
        if (loaded[i].large)
            ::DestroyIcon(loaded[i].large);
    }
}

int KovaFileTypeTable::FindType(LPCSTR path)
{
    // "music.tar.gz" ends in "gz" but is the tgz row's kind of file.
    CString ext = ArchiveKindOf(path) == kArchiveTarGz ? CString("tgz") : LowerExt(path);
    if (ext.IsEmpty())
        return -1;
    for (int i = 0; i < m_types.GetSize(); ++i) {
        if (ext == m_types[i]->ext)
            return i;
    }
    return -1;
}

int KovaFileTypeTable::KindOf(LPCSTR path)
{
    int row = FindType(path);
    return row < 0 ? 0 : m_types[row]->kind;
}

bool KovaFileTypeTable::IconImage(int icon, int& image) { return m_iconImages.Lookup(icon, image) != FALSE; }

BOOL KovaFileTypeTable::IsPlayableFile(LPCSTR path)
{
    return IsMp3Name(path) || (KindOf(path) & (kTypeAudio | kTypeMedia)) != 0;
}

BOOL KovaFileTypeTable::IsPlayListFile(LPCSTR path) { return KindOf(path) == kTypePlayList; }

BOOL KovaFileTypeTable::IsArchiveFile(LPCSTR path) { return ArchiveKindOf(path) != kArchiveNone; }

BOOL KovaFileTypeTable::IsBurnableFile(LPCSTR path)
{
    int kind = KindOf(path);
    if (kind == kTypeAudio)
        return TRUE;
    CString ext = LowerExt(path);
    return kind == kTypeMedia && (ext == "vob" || ext == "mpg" || ext == "ac3");
}

BOOL KovaFileTypeTable::IsCdTrackFile(LPCSTR path)
{
    // A track is a "cda" file on a CD-ROM drive; a DVD's .vob there is a file.
    return LowerExt(path) == "cda" && FindType(path) >= 0 && KovaIsCdDrive(path);
}

int KovaFileTypeTable::GetCdTrackNumber(LPCSTR path)
{
    if (!IsCdTrackFile(path))
        return -1;
    CString title = GetPathTitle(path);
    int length = title.GetLength();
    if (length < 2 || !isdigit(static_cast<unsigned char>(title[length - 2]))
        || !isdigit(static_cast<unsigned char>(title[length - 1])))
        return -1;
    return (title[length - 2] - '0') * 10 + (title[length - 1] - '0');
}

int KovaFileTypeTable::IsPluginTypeUsable(LPCSTR path)
{
    CAudrel audrel;
    char type[16] = "";
    CString ext = LowerExt(path);
    strncpy(type, ext, sizeof type - 1);
    return audrel.IsPluginFile(type) == 0 ? 0 : 1;
}

int KovaFileTypeTable::GetTypeIcon(LPCSTR path)
{
    int row = FindType(path);
    return row < 0 ? -1 : m_types[row]->icon;
}

int KovaFileTypeTable::FindTypeByFilter(LPCSTR text)
{
    if (!text)
        return -1;
    const char* open = strstr(text, "(.");
    const char* close = open ? strchr(open + 2, ')') : nullptr;
    if (!close)
        return -1;
    CString ext(open + 2, static_cast<int>(close - open - 2));
    ext.MakeLower();
    for (int i = 0; i < m_types.GetSize(); ++i) {
        if (ext == m_types[i]->ext)
            return i;
    }
    return -1;
}

int KovaFileTypeTable::GetMediaPattern(CString& pattern)
{
    pattern.Empty();
    for (int i = 0; i < m_types.GetSize(); ++i) {
        if (m_types[i]->kind & (kTypeAudio | kTypePlayList | kTypeMedia))
            pattern += CString("*.") + m_types[i]->ext + ";";
    }
    return 0;
}

int KovaFileTypeTable::FillFileTypeList(CListCtrl* list, BOOL withChecks)
{
    DWORD style = LVS_EX_FULLROWSELECT | (withChecks ? LVS_EX_CHECKBOXES : 0);
    list->SetExtendedStyle(list->GetExtendedStyle() | style);
    // The icons are the table's: a list view destroys the image lists
    // it was given unless it shares them.
    list->ModifyStyle(0, LVS_SHAREIMAGELISTS);
    list->SetImageList(&m_smallIcons, LVSIL_SMALL);
    CRect client;
    list->GetClientRect(&client);
    list->InsertColumn(0, "", LVCFMT_LEFT, client.Width() - 25);
    int shown = kTypeAudio | (withChecks ? (kTypePlayList | kTypeMedia) : 0);
    for (int i = 0; i < m_types.GetSize(); ++i) {
        const FileTypeInfo* type = m_types[i];
        if (!(type->kind & shown))
            continue;
        int image = -1;
        m_iconImages.Lookup(type->icon, image);
        CString text;
        text.Format("(.%s)%s", type->ext, type->description);
        int item = list->InsertItem(list->GetItemCount(), text, image);
        list->SetItemData(item, static_cast<DWORD_PTR>(i));
        if (withChecks && type->claimed)
            ListView_SetCheckState(list->GetSafeHwnd(), item, TRUE);
    }
    return 0;
}

int KovaFileTypeTable::FillYearCombo(CComboBox* combo)
{
    for (int year = 1980; year <= 2019; ++year) {
        char text[8];
        snprintf(text, sizeof text, "%d", year);
        combo->AddString(text);
    }
    return 0;
}

int KovaFileTypeTable::FillGenreCombo(CComboBox* combo)
{
    combo->AddString("");
    const char* const* names = PlayerEngine::GetGenreNames();
    for (int i = 0; names && names[i]; ++i)
        combo->SetItemData(combo->AddString(names[i]), static_cast<DWORD_PTR>(i));
    return 0;
}

namespace {

// Whether a conversion of sound in the record's format into a file of the
// type (an extension) can be written: the writer takes that format once the
// type's own limits are applied to it (ResetOutputFormat).
BOOL CanWriteType(LPCSTR ext, const MediaFileInfo* from)
{
    if (!ext || !from)
        return FALSE;
    MediaFileInfo target;
    CString type(ext);
    type.MakeLower();
    target.SetFormatName(type);
    target.channels = from->channels;
    target.bits = from->bits;
    target.rate = from->rate;
    target.ResetOutputFormat();
    return CAudrel::CanWriteType(target.type, target.channels, target.bits, target.rate) ? TRUE : FALSE;
}

}  // namespace

std::string KovaFileTypeTable::BuildFilter(int kindMask, LPCSTR defaultExt, DWORD* index, const MediaFileInfo* from)
{
    std::string filter;
    DWORD pair = 0;
    DWORD chosen = 0;
    for (int i = 0; kindMask != -1 && i < m_types.GetSize(); ++i) {
        const FileTypeInfo* type = m_types[i];
        if (!(type->kind & kindMask))
            continue;
        // A type offered to save into is one the conversion can write.
        if ((kindMask & kTypeWritable) && from && !CanWriteType(type->ext, from))
            continue;
        ++pair;
        CString label;
        label.Format("%s(.%s)", type->description, type->ext);
        filter += static_cast<LPCSTR>(label);
        filter += '\0';
        // The tgz row also lists the ".tar.gz" archives Kova writes.
        std::string pattern = ArchivePatternOf(ArchiveKindOf(CString("x.") + type->ext));
        filter += pattern.empty() ? "*." + std::string(type->ext) : pattern;
        filter += '\0';
        if (!chosen && defaultExt && _stricmp(defaultExt, type->ext) == 0)
            chosen = pair;
    }
    filter += "All files(*.*)";
    filter += '\0';
    filter += "*.*";
    filter += '\0';
    filter += '\0';
    if (index)
        *index = chosen ? chosen : 1;
    return filter;
}

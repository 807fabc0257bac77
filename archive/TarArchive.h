// The theme archives: gzip-compressed tar archives written and read, and ZIP or
// tar.gz archives unpacked into a folder. Unpacking goes through a temporary
// folder inside the target, so a damaged archive leaves the folder as it was.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TarFormat.h"

// A member's name as the tar code gives it (UTF-8: the names of the
// extracted files, the refused and failed members) in the ANSI code page, for
// the messages that show it.
std::string TarNameForDisplay(const std::string& utf8);

// How the members of a tar.gz archive come out in the folder.
enum TarLayout {
    kTarFlat,  // under their base names (theme archives)
    kTarTree,  // under their paths, folders made, special members left out by name
};

// A file or folder to go into an archive, with the name it is stored under
// ("/" between folders; a folder's name ends in "/"), both in UTF-16: the
// file is opened by the wide calls, so that a name the ANSI code page cannot
// hold is read, and the name goes into the archive as UTF-8.
struct TarSource {
    std::wstring path;
    std::wstring name;
};

class TarArchive {
public:
    virtual ~TarArchive() = default;

    // Writes the files, in list order and under their base names, into a new
    // tar.gz archive. The archive appears only when every member was written.
    virtual int WriteTgz(const std::string& archive, const std::vector<std::string>& sources);
    // The same with the names given, folders included; *failedAt is the
    // position of the entry that failed (the list's size when none did). The
    // archive is written under `working` (one ReserveWorkingName made; one is
    // made when it is empty) until it is whole; that file is gone afterwards.
    int WriteTgz(const std::string& archive, const std::vector<TarSource>& sources, size_t* failedAt,
                 const std::string& working = std::string());
    // A new empty file beside the archive for it to be written under until it
    // is whole ("<archive>.part", else "<archive>.2.part", ...: the first name
    // no file has); empty when none can be made.
    static std::string ReserveWorkingName(const std::string& archive);
    // Told while WriteTgz writes (TarWriteProgress); a stop it asks for
    // abandons the archive as a failure does, and WriteTgz answers kTarStopped.
    void SetWriteProgress(TarWriteProgress progress) { writeProgress = std::move(progress); }
    // Asked before each chunk a tar.gz unpacking reads; false stops it part-way
    // as a failure does (nothing of it lands in the folder), and the unpacking
    // answers kTarStopped.
    void SetKeepGoing(std::function<bool()> keepGoing) { keepGoing_ = std::move(keepGoing); }
    // The theme loader's unpack step: a theme data file into the folder. Our
    // data files are plain ZIP or tar.gz archives, so nothing is converted
    // first. 0; 12 when the file cannot be opened (an empty path included);
    // 7 when it holds more bytes or files than a theme may (or than the
    // folder's volume has free: Totals() and Allowed() say which); another
    // code when it cannot be unpacked.
    virtual int ExtractThemeData(const std::string& archive, const std::string& folder);
    // Deletes everything inside the folder; the folder itself stays.
    virtual int RemoveTree(const std::string& folder);
    // Deletes the files the last extraction created.
    virtual int UnlinkExtracted();
    // The descriptive title of a theme data file in tar.gz form.
    virtual int ReadThemeTitle(const std::string& archive, std::string* title);

    int ExtractArchive(const std::string& archive, const std::string& folder,
                       const UnpackLimits& limits = UnpackLimits());
    // The same with the members laid out as asked (the themes' flat form above).
    int ExtractArchive(const std::string& archive, const std::string& folder, TarLayout layout,
                       const UnpackLimits& limits = UnpackLimits());
    int ExtractZip(const std::string& archive, const std::string& folder, const UnpackLimits& limits = UnpackLimits());
    int ExtractTgz(const std::string& archive, const std::string& folder, const UnpackLimits& limits = UnpackLimits(),
                   TarLayout layout = kTarFlat);
    // What a tree unpacking of the tar.gz archive into the folder would make,
    // read without writing anything: every file and folder by its path below
    // the folder ("\" between levels), with the bytes each file's header
    // declares, and the members that would be left out. kTarOk; kTarNoRoom as
    // soon as the declared bytes pass maxBytes (the sum up to that member is
    // in Totals()); another code for an archive that cannot be read.
    struct PlannedEntry {
        std::string path;
        uint64_t size;
        bool folder;
    };
    int PlanTree(const std::string& archive, const std::string& folder, uint64_t maxBytes,
                 std::vector<PlannedEntry>* entries);
    // Whether a tree unpacking replaces files of the folder that have the
    // name of a member (true, as before), or leaves them as they are.
    void SetReplaceExisting(bool replace) { replaceExisting = replace; }
    // Whether the file is a theme archive by its own form: a ZIP archive whose
    // directory can be read, or a tar.gz archive whose first header is ours.
    static bool IsThemeArchive(const std::string& path);

    // After a refusal with 7: what the archive held when it was refused, and
    // what was allowed (the free space when that was less than the limit).
    const UnpackTotals& Totals() const { return totals; }
    const UnpackLimits& Allowed() const { return allowed; }
    bool LimitedByFreeSpace() const { return byFreeSpace; }
    // The member at which the archive passed what it may hold (empty when
    // no one member did), as the archive stores its name (UTF-8).
    const std::string& LimitMember() const { return limitMember; }
    // Refused with 7 for that one ZIP member, which declares more bytes than
    // any honest data of its packed size (PackedBytes) unpacks to.
    bool RefusedForRatio() const { return byRatio; }
    uint64_t PackedBytes() const { return packedBytes; }
    // After ExtractThemeData refused a theme whose markup lies in a folder of
    // the archive that is not the one folder everything else lies in: that
    // folder, as the archive names it ("/" between levels, "/" at the end).
    const std::string& MisplacedMarkup() const { return misplacedMarkup; }

    // Full paths of the files the last successful extraction created, and
    // the names below, as UTF-8.
    const std::vector<std::string>& Extracted() const { return extracted; }
    // Member names the last extraction refused or could not unpack.
    const std::vector<std::string>& FailedMembers() const { return failed; }
    // Members the last tree extraction (or plan) left out: links, devices,
    // unsafe names, and paths that would lead out of the folder through a
    // link or junction already in it.
    const TarRefusedList& RefusedMembers() const { return refused; }

protected:
    // Bytes free for the caller on the folder's volume; a seam for tests of a
    // full disk.
    virtual uint64_t FreeBytes(const std::string& folder);
    // Empties what the last unpacking found, before the next one.
    void ForgetLastRun(const UnpackLimits& limits);

    // The base names (lower case) of the markup and the files it names:
    // all that a theme's unpacking writes, at most wantedBytes of them. Empty
    // for every other unpacking, which writes every member.
    static std::set<std::string> NamedFiles(const std::string& markup);
    // Where a theme archive keeps its markup (the one nearest the top):
    // kMarkupInTop when everything it holds lies in that folder (the top
    // itself, or the folder a theme was packed with), kMarkupElsewhere when
    // not; *where is the folder ("" for the top).
    enum MarkupPlace { kMarkupNowhere, kMarkupInTop, kMarkupElsewhere };
    MarkupPlace LocateMarkup(const std::string& archive, const std::string& folder, const UnpackLimits& limits,
                             std::string* where);
    std::set<std::string> wanted;
    uint64_t wantedBytes = 0;
    bool onlyWanted = false;

    std::vector<std::string> extracted;
    std::vector<std::string> failed;
    UnpackTotals totals;
    UnpackLimits allowed;
    bool byFreeSpace = false;
    std::string limitMember;
    bool byRatio = false;
    uint64_t packedBytes = 0;
    // The folder of the archive a theme's members are taken from, "" for
    // its top; and where a markup that cannot be taken lies.
    std::string themeTop;
    bool takeFolders = false;  // folder members of a tar.gz are passed over
    std::string misplacedMarkup;
    bool replaceExisting = true;
    TarRefusedList refused;
    TarWriteProgress writeProgress;
    std::function<bool()> keepGoing_;
};

// One row of the application's file-type table.
#pragma once

// Kinds of a row (bits).
enum FileTypeKind {
    kTypeAudio = 1,
    kTypePlayList = 2,
    kTypeMedia = 4,  // read through a plug-in or a CD drive
    kTypeArchive = 16,
    kTypeImage = 32,
    // Not a row's kind: in a save dialog's mask, only the types that can be
    // written from the dialog's format record are offered.
    kTypeWritable = 0x100,
};

class FileTypeInfo {
public:
    FileTypeInfo(const char* ext, const char* progId, const char* mime, const char* description, int icon, int kind);
    ~FileTypeInfo();
    FileTypeInfo(const FileTypeInfo&) = delete;
    FileTypeInfo& operator=(const FileTypeInfo&) = delete;

    char* ext;  // lower case, no dot
    char* progId;
    char* mime;
    char* description;
    int icon;  // resource id 500..517
    int kind;
    int reserved[2] = {0, 0};
    int claimed = 0;  // 1: the type is to be associated with the program
};

// The extension begins with "mp" and its third character is a digit (mp1 to
// mp4, any case); mpg is not one.
bool IsMp3Name(const char* path);

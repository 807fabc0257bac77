// One source file of a convert, merge, extract, record-save or burn batch. The
// application's job list owns its jobs; the converter player runs them.
#pragma once

#include "audrel.h"

struct NotifyTarget;

class ConvertJob {
public:
    // An empty or null source leaves the source path absent.
    explicit ConvertJob(const char* source);
    ~ConvertJob();
    ConvertJob(const ConvertJob&) = delete;
    ConvertJob& operator=(const ConvertJob&) = delete;

    // null changes nothing (0); "" leaves none (0); else the copy's length + 1.
    int SetOutput(const char* path);
    // The name the user chose, where the output is made under a working name
    // beside it and renamed once whole: what the progress and the errors show.
    int SetShownOutput(const char* path);
    int SetRange(int start, int end);
    // Not owned: the first job's target goes to the converter, which owns it.
    int SetNotifyTarget(NotifyTarget* target);

    char* source = nullptr;
    char* output = nullptr;
    char* shownOutput = nullptr;  // null: the output's own name
    int startSecond = -1;  // -1: from the beginning
    int endSecond = -1;    // -1: to the end
    int mode = -1;         // 0 one file or extract, 1 merge into one output
    NotifyTarget* target = nullptr;
    MediaFileInfo* format = nullptr;  // the target format, owned
};

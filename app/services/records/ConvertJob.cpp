/*
 * Sets up and frees one job: its three paths are heap copies replaced through ReplaceHeapText,
 * while the notify target is only borrowed.
 */
#include "ConvertJob.h"

#include "HeapText.h"

#include <stdlib.h>
#include <string.h>

ConvertJob::ConvertJob(const char* sourcePath)
{
    ReplaceHeapText(&source, sourcePath);
}

ConvertJob::~ConvertJob()
{
    free(source);
    free(output);
    free(shownOutput);
    // The format goes through delete, not free, because ConvertFile makes it with new.
    delete format;
}

int ConvertJob::SetOutput(const char* path) { return ReplaceHeapText(&output, path); }

int ConvertJob::SetShownOutput(const char* path) { return ReplaceHeapText(&shownOutput, path); }

int ConvertJob::SetRange(int start, int end)
{
    startSecond = start;
    endSecond = end;
    return 0;
}

int ConvertJob::SetNotifyTarget(NotifyTarget* notifyTarget)
{
    target = notifyTarget;
    return 0;
}

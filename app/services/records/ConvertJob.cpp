#include "ConvertJob.h"

#include <stdlib.h>
#include <string.h>

namespace {

int ReplaceText(char** field, const char* text)
{
    if (!text)
        return 0;
    free(*field);
    *field = nullptr;
    size_t length = strlen(text);
    if (length == 0)
        return 0;
    *field = static_cast<char*>(malloc(length + 1));
    if (!*field)
        return 0;
    memcpy(*field, text, length + 1);
    return static_cast<int>(length + 1);
}

}  // namespace

ConvertJob::ConvertJob(const char* sourcePath)
{
    ReplaceText(&source, sourcePath);
}

ConvertJob::~ConvertJob()
{
    free(source);
    free(output);
    free(shownOutput);
    delete format;
}

int ConvertJob::SetOutput(const char* path) { return ReplaceText(&output, path); }

int ConvertJob::SetShownOutput(const char* path) { return ReplaceText(&shownOutput, path); }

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

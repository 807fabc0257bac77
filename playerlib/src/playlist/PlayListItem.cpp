// Playlist: playlist items.
#include "PlayListItem.h"

#include "EngineResult.h"

PlayListItem::PlayListItem(const char* url, const TrackMetaData* metaData)
{
    SetUrl(url);
    if (metaData)
        this->metaData = *metaData;
}

// Longer texts are kept whole: cutting a URL at a fixed size names another file.
void PlayListItem::SetUrl(const char* text)
{
    url = text ? text : "";
}

void PlayListItem::SetOutputName(const char* name)
{
    outputName = name ? name : "";
}

int PlayListItem::SetMetaData(const TrackMetaData* data)
{
    if (!data)
        return kResultBadArgument;
    metaData = *data;
    return kResultOk;
}

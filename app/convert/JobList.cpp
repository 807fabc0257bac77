// The application's job list and the copies of the media records.
#include "KovaApp.h"

#include "records/Id3Genre.h"

#include "Player.h"
#include "PlayerEngine.h"

#include <string.h>

#include <vector>

int CKovaApp::CopyID3Info(ID3Info* dst, const ID3Info* src)
{
    if (!dst || !src)
        return 0;
    // Through the setters: a text the source lacks keeps the destination's.
    dst->SetArtist(src->artist);
    dst->SetAlbum(src->album);
    dst->SetTitle(src->title);
    // Genre 0 is a one-byte block whose byte is NUL: the setter would drop it.
    CopyGenre(dst, src);
    dst->SetComment(src->comment);
    dst->SetComposer(src->composer);
    dst->SetOrigArtist(src->origArtist);
    dst->SetCopyright(src->copyright);
    dst->SetUrl(src->url);
    dst->SetEncoder(src->encoder);
    dst->year = src->year;
    dst->track = src->track;
    dst->tagFlag = src->tagFlag;
    memcpy(dst->reserved, src->reserved, sizeof dst->reserved);
    dst->crc = src->crc;
    dst->original = src->original;
    dst->emphasis = src->emphasis;
    dst->copyrightBit = src->copyrightBit;
    return 0;
}

int CKovaApp::CopyMediaFileInfo(MediaFileInfo* dst, const MediaFileInfo* src)
{
    if (!dst || !src || dst == src)
        return 0;
    dst->SetPath(src->path);
    dst->SetFormatName(src->type);
    dst->SetComment(src->comment);
    dst->channels = src->channels;
    dst->bits = src->bits;
    dst->rate = src->rate;
    dst->changeMode = src->changeMode;
    dst->duration = src->duration;
    dst->fileSize = src->fileSize;
    dst->volume = src->volume;
    dst->quality = src->quality;
    memcpy(dst->options, src->options, sizeof dst->options);
    if (src->id3v1) {
        if (!dst->id3v1)
            dst->id3v1 = new ID3Info;
        CopyID3Info(dst->id3v1, src->id3v1);
    }
    if (src->id3v2) {
        if (!dst->id3v2)
            dst->id3v2 = new ID3Info;
        CopyID3Info(dst->id3v2, src->id3v2);
    }
    return 0;
}

int CKovaApp::ClearJobList()
{
    if (m_jobs.GetSize() == 0)
        return 0;
    bool released = ReleaseConverterJobs();
    for (int i = 0; i < m_jobs.GetSize(); ++i)
        RetireJob(m_jobs[i], released);
    m_jobs.RemoveAll();
    return 0;
}

int CKovaApp::SyncJobList(CListBox* list)
{
    int jobs = static_cast<int>(m_jobs.GetSize());
    std::vector<ConvertJob*> order;
    std::vector<bool> kept(static_cast<size_t>(jobs), false);
    int items = list && list->GetSafeHwnd() ? list->GetCount() : 0;
    for (int i = 0; i < items; ++i) {
        DWORD_PTR data = list->GetItemData(i);
        // An item naming no job, or one named twice, adds nothing: a job is
        // owned once.
        if (data >= static_cast<DWORD_PTR>(jobs) || kept[data])
            continue;
        kept[data] = true;
        order.push_back(m_jobs[static_cast<int>(data)]);
    }
    bool released = true;
    if (order.size() < static_cast<size_t>(jobs))
        released = ReleaseConverterJobs();
    for (int i = 0; i < jobs; ++i) {
        if (!kept[static_cast<size_t>(i)])
            RetireJob(m_jobs[i], released);
    }
    m_jobs.RemoveAll();
    for (ConvertJob* job : order) {
        if (job->format)
            job->format->mergeLink = -1;
        m_jobs.Add(job);
    }
    return 0;
}

int CKovaApp::ResumeIfPaused(Player* player)
{
    if (!player || !m_pEngine || player->GetState() != kStatePaused)
        return -1;
    m_pEngine->PostEvent(player, 2);  // Play
    return 0;
}

// The application's job list and the copies of the media records.
#include "KovaApp.h"

#include "records/MediaCopy.h"

#include "Player.h"
#include "PlayerEngine.h"

#include <string.h>

#include <vector>

int CKovaApp::CopyID3Info(ID3Info* dst, const ID3Info* src) { return ::CopyID3Info(dst, src); }

int CKovaApp::CopyMediaFileInfo(MediaFileInfo* dst, const MediaFileInfo* src) { return ::CopyMediaFileInfo(dst, src); }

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

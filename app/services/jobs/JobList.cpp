/*
 * Keeps the jobs of a batch in order and decides when a job's record may be freed. Jobs that leave
 * through a clear or a sync go to Retire, which frees them if the converter released its items and
 * otherwise parks them in m_retired. A later successful release empties m_retired, so a raw
 * pointer from At or Add must not be used past a clear.
 */
#include "jobs/JobList.h"

#include "records/MediaCopy.h"

KovaJobList::~KovaJobList() = default;

int KovaJobList::Count() { return static_cast<int>(m_jobs.size()); }

ConvertJob* KovaJobList::At(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_jobs[static_cast<size_t>(index)].get();
}

ConvertJob* KovaJobList::Add(std::unique_ptr<ConvertJob> job)
{
    if (!job)
        return nullptr;
    m_jobs.push_back(std::move(job));
    return m_jobs.back().get();
}

void KovaJobList::Retire(std::vector<std::unique_ptr<ConvertJob>>& jobs, bool released)
{
    for (std::unique_ptr<ConvertJob>& job : jobs) {
        // Slots that SyncJobList moved from are null and are skipped. With released true nothing
        // moves, and the clear below frees the records.
        if (job && !released)
            m_retired.push_back(std::move(job));
    }
    jobs.clear();
}

int KovaJobList::ClearJobList()
{
    if (m_jobs.empty())
        return 0;
    // Asked before the records go: the answer decides between freeing and keeping them.
    bool released = ReleaseConverterJobs();
    std::vector<std::unique_ptr<ConvertJob>> gone;
    gone.swap(m_jobs);
    Retire(gone, released);
    return 0;
}

int KovaJobList::SyncJobList(CListBox* list)
{
    const size_t jobs = m_jobs.size();
    std::vector<std::unique_ptr<ConvertJob>> order;
    int items = list && list->GetSafeHwnd() ? list->GetCount() : 0;
    for (int i = 0; i < items; ++i) {
        DWORD_PTR data = list->GetItemData(i);
        // An item naming no job, or one named twice, adds nothing: a job is
        // owned once.
        if (data >= static_cast<DWORD_PTR>(jobs) || !m_jobs[data])
            continue;
        // The move leaves a null slot, which is how a repeated index is caught: with three jobs
        // and items 1, 7, 1, only job 1 is kept, and jobs 0 and 2 are dropped.
        order.push_back(std::move(m_jobs[data]));
    }
    bool released = true;
    // A pure reorder leaves the converter alone.
    if (order.size() < jobs)
        released = ReleaseConverterJobs();
    std::vector<std::unique_ptr<ConvertJob>> gone;
    gone.swap(m_jobs);
    Retire(gone, released);
    for (std::unique_ptr<ConvertJob>& job : order) {
        if (job->format)
            job->format->mergeLink = -1;
    }
    m_jobs.swap(order);
    return 0;
}

int KovaJobList::StartConversion(ConvertJob* first)
{
    if (m_converter.Start(first) != 0)
        return -1;
    m_state = 1;
    return 0;
}

int KovaJobList::StopConversion()
{
    int stopped = m_converter.Stop();
    m_state = 0;
    return stopped;
}

int KovaJobList::ConvertFile(LPCSTR title, LPCSTR source, LPCSTR target, const MediaFileInfo* format,
                             LPCSTR shown)
{
    ClearJobList();
    ConvertJob* job = Add(std::make_unique<ConvertJob>(source));
    job->SetOutput(target);
    job->SetShownOutput(shown);
    job->mode = 0;
    job->format = new MediaFileInfo;
    CopyMediaFileInfo(job->format, format);
    return m_converter.ShowProgress(title);
}

bool KovaJobList::ReleaseConverterJobs()
{
    if (!m_converter.Release())
        return false;
    m_state = 0;
    m_retired.clear();
    return true;
}

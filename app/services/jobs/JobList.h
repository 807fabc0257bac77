// The job list of the conversions: it owns its jobs' records, and keeps one
// the converter may still read until the converter lets go of it. The
// converter itself (the player that runs the jobs) is the shell's.
#pragma once

#include "hub/AppServices.h"

#include <memory>
#include <vector>

// What the job list asks of the converter player that reads its records.
class KovaJobConverter {
public:
    // The list's jobs to the converter, the first job's target with them: 0,
    // or -1 when no batch could start.
    virtual int Start(ConvertJob* first) = 0;
    // 0 once the converter has handled the stop, -1 when it did not answer.
    virtual int Stop() = 0;
    // Stops the converter and empties its list; true once it has handled
    // that, so that no item borrows a job's record any more.
    virtual bool Release() = 0;
    // The list's batch through the progress page in a wizard: 0 when the page
    // saw the batch end, else -1.
    virtual int ShowProgress(LPCSTR title) = 0;

protected:
    ~KovaJobConverter() = default;
};

class KovaJobList final : public KovaJobService {
public:
    explicit KovaJobList(KovaJobConverter& converter) : m_converter(converter) {}
    // Frees every record, the retired ones too: the converter has gone first.
    ~KovaJobList();
    KovaJobList(const KovaJobList&) = delete;
    KovaJobList& operator=(const KovaJobList&) = delete;

    int Count() override;
    ConvertJob* At(int index) override;
    ConvertJob* Add(std::unique_ptr<ConvertJob> job) override;
    int ClearJobList() override;
    int SyncJobList(CListBox* list) override;
    int StartConversion(ConvertJob* first) override;
    int StopConversion() override;
    int ConvertFile(LPCSTR title, LPCSTR source, LPCSTR target, const MediaFileInfo* format, LPCSTR shown) override;
    bool ReleaseConverterJobs() override;
    int ConvertState() override { return m_state; }
    void SetConvertState(int state) override { m_state = state; }

private:
    // Each job goes: freed once the converter let go, else kept (retired)
    // until a later release or the end of the program.
    void Retire(std::vector<std::unique_ptr<ConvertJob>>& jobs, bool released);

    KovaJobConverter& m_converter;
    std::vector<std::unique_ptr<ConvertJob>> m_jobs;
    std::vector<std::unique_ptr<ConvertJob>> m_retired;
    int m_state = 0;  // 0 idle, 1 converting, 2 paused
};

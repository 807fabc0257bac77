#include "InstalledConverter.h"

#include "KovaApp.h"
#include "hub/AppServices.h"
#include "PlayerEngine.h"

// Out of line: the engine is a complete type only here.
InstalledConverter::InstalledConverter() = default;

InstalledConverter::~InstalledConverter()
{
    Remove();
}

bool InstalledConverter::Install(Start start)
{
    Remove();
    std::unique_ptr<PlayerEngine> engine(new PlayerEngine);
    if (!engine->CreateConverter() || (start == kRunning && !engine->StartConverter()))
        return false;
    m_app = KovaGetApp();
    m_engine = std::move(engine);
    m_savedEngine = m_app->m_pEngine;
    m_savedConverter = m_app->m_pConverter;
    m_app->m_pEngine = m_engine.get();
    m_app->m_pConverter = m_engine->Converter();
    return true;
}

void InstalledConverter::Remove()
{
    if (!m_engine)
        return;
    // The converter reads the jobs' records until it lets them go; an empty
    // job list does not mean it has (a tool may have handed its jobs over),
    // so it is asked to let go before the list is emptied.
    KovaJobs().ReleaseConverterJobs();
    KovaJobs().ClearJobList();
    m_app->m_pEngine = m_savedEngine;
    m_app->m_pConverter = m_savedConverter;
    m_engine.reset();
    m_app = nullptr;
}

Player* InstalledConverter::Converter() const
{
    return m_engine ? m_engine->Converter() : nullptr;
}

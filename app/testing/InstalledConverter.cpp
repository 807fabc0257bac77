#include "InstalledConverter.h"

#include "KovaApp.h"
#include "KovaAppServices.h"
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
    KovaPlayerHolder& players = m_app->Services().players;
    m_savedEngine = players.Engine();
    m_savedConverter = players.Converter();
    players.SetEngine(m_engine.get());
    players.SetConverter(m_engine->Converter());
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
    KovaPlayerHolder& players = m_app->Services().players;
    players.SetEngine(m_savedEngine);
    players.SetConverter(m_savedConverter);
    m_engine.reset();
    m_app = nullptr;
}

Player* InstalledConverter::Converter() const
{
    return m_engine ? m_engine->Converter() : nullptr;
}

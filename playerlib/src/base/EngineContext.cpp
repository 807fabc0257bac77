// Engine base: the engine context.
#include "EngineContext.h"

#include <new>

#include "EngineResult.h"
#include "LogFile.h"
#include "RegistrySettings.h"

const char kLogFileName[] = "kova.log";

EngineContext::EngineContext(RegistrySettings* settings, LogFile* log) : settings(settings), log(log) {}

EngineContext::~EngineContext()
{
    delete settings;
    delete log;
}

EngineContext* CreateEngineContext()
{
    RegistrySettings* settings = new (std::nothrow) RegistrySettings();
    LogFile* log = new (std::nothrow) LogFile(kLogFileName);
    // Gives a context only if both parts were allocated. Otherwise whichever part exists is
    // deleted below, where deleting a null pointer does nothing.
    EngineContext* context = settings && log ? new (std::nothrow) EngineContext(settings, log) : nullptr;
    if (!context) {
        delete settings;
        delete log;
    }
    return context;
}

bool ApplyLogSwitch(EngineContext* context)
{
    if (!context || !context->settings || !context->log)
        return false;
    int32_t warning = 0;
    // A setting that cannot be read counts as off, and the log is left untouched.
    if (context->settings->GetInt(SettingName::kWarning, &warning) != kResultOk || warning != kLogSwitchValue)
        return false;
    LogFile* log = context->log;
    log->Enable();
    // The result of Open is not looked at, so true means that the log was switched on, not that
    // its file could be created.
    log->Open();
    log->EnableKind(kLogInput);
    log->EnableKind(kLogOutput);
    log->EnableKind(kLogDecode);
    log->EnableKind(kLogPerf);
    return true;
}

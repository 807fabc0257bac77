// The framework's translation of a message before it is dispatched (the
// thread's ON_THREAD_MESSAGE map, the PreTranslateMessage tree up to the
// innermost modal window or the thread's own PreTranslateMessage), shared by
// the main loop, a modal run and every wait outside them (KovaWaitMessages).
#pragma once

// Makes it the translator of KovaDispatchMessage. A framework thread does at
// its construction, a modal run at its start (a test may run dialogs with no
// application object).
void AfxInstallMessageTranslator();

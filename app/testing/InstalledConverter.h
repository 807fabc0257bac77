// A running converter of the test's own in the application object, for tests
// that convert through the application as the tools do. It takes the place of
// whatever engine and converter the application held, and gives them back.
#pragma once

#include <memory>

class CKovaApp;
class PlayerEngine;
class Player;

class InstalledConverter {
public:
    enum Start { kRunning, kNeverStarted };

    InstalledConverter();
    ~InstalledConverter();
    InstalledConverter(const InstalledConverter&) = delete;
    InstalledConverter& operator=(const InstalledConverter&) = delete;

    // False, with nothing installed, when the converter cannot be made or its
    // thread cannot start.
    bool Install(Start start = kRunning);
    // Lets go of the jobs, then gives the application its engine and
    // converter back; nothing when nothing is installed.
    void Remove();

    PlayerEngine* Engine() const { return m_engine.get(); }
    Player* Converter() const;

private:
    CKovaApp* m_app = nullptr;
    std::unique_ptr<PlayerEngine> m_engine;
    PlayerEngine* m_savedEngine = nullptr;
    Player* m_savedConverter = nullptr;
};

// The player engine, the converter and main players it made, its context, the
// main player's play state and the audio visualiser. Start-up makes them and
// sets them here, exit frees them (the shell, CKovaApp); every tool and window
// reads them here (KovaPlayers()). Starting the players afresh is the shell's,
// which binds the main window's Playlist to the main player: the holder hands
// that on to the shell's operation it was made with.
#pragma once

#include "hub/AppServices.h"

#include <functional>
#include <utility>

struct EngineContext;

class KovaPlayerHolder final : public KovaPlayerService {
public:
    explicit KovaPlayerHolder(std::function<int()> initPlayers) : m_initPlayers(std::move(initPlayers)) {}
    KovaPlayerHolder(const KovaPlayerHolder&) = delete;
    KovaPlayerHolder& operator=(const KovaPlayerHolder&) = delete;

    PlayerEngine* Engine() override { return m_engine; }
    Player* Converter() override { return m_converter; }
    Player* MainPlayer() override { return m_mainPlayer; }
    int InitPlayers() override { return m_initPlayers ? m_initPlayers() : 0; }
    CWaveDisplay* WaveDisplay() override { return m_waveDisplay; }
    EngineContext* Context() const { return m_context; }
    // 0 stopped, 1 playing, 2 paused: what the main window last asked of the
    // main player.
    int PlayState() const { return m_playState; }

    // What the shell made (null: none), until it sets another; the holder
    // never frees them.
    void SetEngine(PlayerEngine* engine) { m_engine = engine; }
    void SetConverter(Player* converter) { m_converter = converter; }
    void SetMainPlayer(Player* player) { m_mainPlayer = player; }
    void SetContext(EngineContext* context) { m_context = context; }
    void SetWaveDisplay(CWaveDisplay* display) { m_waveDisplay = display; }
    void SetPlayState(int state) { m_playState = state; }

    // Play posted to the player when it is paused: 0; -1 when there is no
    // player or engine, or the player is not paused.
    int ResumeIfPaused(Player* player);

private:
    std::function<int()> m_initPlayers;
    PlayerEngine* m_engine = nullptr;
    Player* m_converter = nullptr;
    Player* m_mainPlayer = nullptr;
    EngineContext* m_context = nullptr;
    CWaveDisplay* m_waveDisplay = nullptr;
    int m_playState = 0;
};

// The player holder on its own: what it posts to a paused player, and that it
// posts nothing before the shell has given it an engine.
#include <gtest/gtest.h>

#include "players/PlayerHolder.h"

#include "Player.h"
#include "PlayerEngine.h"
#include "PlayerEvent.h"

#include <cstdint>
#include <memory>

TEST(PlayerHolder, ResumeIfPausedPostsPlayOnlyToAPausedPlayer)
{
    PlayerEngine engine;
    // A list-holding player never runs its loop: what is posted stays queued.
    std::unique_ptr<Player> player(engine.CreateDumbPlayer());
    ASSERT_NE(nullptr, player);
    KovaPlayerHolder players(nullptr);
    PlayerEvent* event = nullptr;
    // Start-up has not made the engine yet: the player is left alone.
    player->SetState(kStatePaused);
    EXPECT_EQ(-1, players.ResumeIfPaused(player.get()));
    EXPECT_FALSE(player->TakeEvent(&event, 0));

    players.SetEngine(&engine);
    for (int32_t state : {kStateStopped, kStatePlaying}) {
        player->SetState(state);
        EXPECT_EQ(-1, players.ResumeIfPaused(player.get())) << state;
        EXPECT_FALSE(player->TakeEvent(&event, 0)) << state;
    }
    player->SetState(kStatePaused);
    EXPECT_EQ(0, players.ResumeIfPaused(player.get()));
    ASSERT_TRUE(player->TakeEvent(&event, 0));
    EXPECT_EQ(2, event->code);  // Play
    delete event;
    EXPECT_EQ(-1, players.ResumeIfPaused(nullptr));
}

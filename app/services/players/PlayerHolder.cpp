/*
 * Resumes a paused player by posting it a play event through the engine.
 */
#include "players/PlayerHolder.h"

#include "Player.h"
#include "PlayerEngine.h"
#include "PlayerEvent.h"

int KovaPlayerHolder::ResumeIfPaused(Player* player)
{
    if (!player || !m_engine || player->GetState() != kStatePaused)
        return -1;
    m_engine->PostEvent(player, kEventPlay);
    return 0;
}

// The application's job list and the copies of the media records.
#include "KovaApp.h"

#include "records/MediaCopy.h"

#include "Player.h"
#include "PlayerEngine.h"

#include <string.h>

int CKovaApp::CopyID3Info(ID3Info* dst, const ID3Info* src) { return ::CopyID3Info(dst, src); }

int CKovaApp::CopyMediaFileInfo(MediaFileInfo* dst, const MediaFileInfo* src) { return ::CopyMediaFileInfo(dst, src); }

int CKovaApp::ResumeIfPaused(Player* player)
{
    if (!player || !m_pEngine || player->GetState() != kStatePaused)
        return -1;
    m_pEngine->PostEvent(player, 2);  // Play
    return 0;
}

// A user-interface unit of a player (the skinned player window). The player lends
// it every broadcast event while holding its unit-list lock, so AcceptEvent must
// never wait for that player; posting a new event to it is fine.
#pragma once

class PlayerEvent;

class UiUnit {
public:
    virtual int AcceptEvent(PlayerEvent* event) = 0;
    virtual int Init(int flag) = 0;  // 0: started
    virtual ~UiUnit() {}
};

// One ICMP echo: whether the CDDB look-up can go online or must use the
// local cache only.
#pragma once

#include <winsock2.h>  // before windows.h, which would bring the old sockets
#include <windows.h>

struct IcmpApi {
    HANDLE(WINAPI* createFile)();
    DWORD(WINAPI* sendEcho)(HANDLE, DWORD, LPVOID, WORD, LPVOID, LPVOID, DWORD, DWORD);
    BOOL(WINAPI* closeHandle)(HANDLE);
};
// Replaces the functions of "ICMP.DLL" (null: the library's own); returns
// the previous table.
const IcmpApi* SetIcmpApi(const IcmpApi* api);

// True when exactly one reply came back whole (status 0, size bytes of 0x45);
// reply receives its address and round-trip time. Otherwise false with the
// reply status or ERROR_UNEXP_NET_ERR as the thread's last error.
bool IsHostReachable(const char* address, int reply[2], int ttl, DWORD timeoutMs, int size);

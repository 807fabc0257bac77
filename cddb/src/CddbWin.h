// The Windows side of the CDDB library: the HTTP exchange over Windows Sockets
// and the private-profile store of the CD Player cache.
#pragma once

#include <string>

#include "CddbCore.h"

enum class CddbHttpOutcome {
    Complete,   // the server closed the connection after the whole reply
    Truncated,  // the reply did not fit the limit
    Failed,     // no name, no connection, a socket error or a time-out
};

// One exchange straight with the server or through the proxy. The reply holds
// at most maxChars characters. postOnly keeps a direct request off the GET form,
// which carries no header lines.
CddbHttpOutcome cddb_http_direct(const char* path, const std::string& body, const std::string& extraHeaders,
                                 std::string* reply, size_t maxChars, bool postOnly = false);
CddbHttpOutcome cddb_http_via_proxy(const char* path, const std::string& body,
                                    const std::string& extraHeaders, std::string* reply, size_t maxChars);
// The route the settings choose.
CddbHttpOutcome CddbHttpExchange(const char* path, const std::string& body, const std::string& extraHeaders,
                                 std::string* reply, size_t maxChars, bool postOnly = false);

class CddbIniProfile : public CddbProfile {
public:
    int GetInt(const char* section, const char* key, int fallback) override;
    std::string GetString(const char* section, const char* key, const char* fallback) override;
    void WriteString(const char* section, const char* key, const char* value) override;
};

// Seams for the tests, not exported from the DLL.
// How long a connect, and a whole exchange after it, may take.
void CddbSetTimeouts(unsigned connectMs, unsigned exchangeMs);
// Replaces the host-name look-up; returns the IPv4 address in network order or
// 0xFFFFFFFF. Null restores the system's.
using CddbResolver = unsigned long (*)(const char* host);
void CddbSetResolver(CddbResolver resolver);
// The cache file; null restores the bare "cdplayer.ini" of the Windows folder.
void CddbSetCacheFile(const char* path);

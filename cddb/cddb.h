/* The exported interface of the CDDB client library `cddb`: disc look-ups in a
 * CDDB database over HTTP, the CD Player cache and the CD-ROM device list.
 * Plain C, C calling convention; every record is owned by the caller. */
#ifndef KOVA_CDDB_H
#define KOVA_CDDB_H

#if defined(_WIN32) && defined(CDDB_BUILD)
#define CDDB_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(CDDB_STATIC)
#define CDDB_API __declspec(dllimport)
#else
#define CDDB_API
#endif

#if defined(_WIN32)
#define CDDB_CALL __cdecl
#else
#define CDDB_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results of CDDBGet, CDDBGetDisk, CDDBGetServers and CDDBSubmit. */
enum { CDDB_SUCCESS = 1, CDDB_FAILURE = 4 };

/* Selectors of CDDBSet. Texts: 0, 1, 3, 4, 6, 10; values: 2, 5, 7, 8, 9. */
enum CddbSetting {
    CDDB_SET_SERVER = 0,
    CDDB_SET_PROXY = 1,
    CDDB_SET_USE_PROXY = 2,
    CDDB_SET_CLIENT = 3,
    CDDB_SET_USER = 4,
    CDDB_SET_PROXY_PORT = 5,
    CDDB_SET_QUERY_PATH = 6,
    CDDB_SET_SERVER_PORT = 7,
    CDDB_SET_USE_CACHE = 8,
    CDDB_SET_USE_POST = 9,
    CDDB_SET_SUBMIT_PATH = 10
};

/* CddbToc: an array of 32-bit ints: disc id, track count n (1 to 99), the n
 * track starts in frames (lead-in included), the disc length in seconds. */
enum { CDDB_TOC_INTS = 102, CDDB_MAX_TRACKS = 99 };

typedef struct CddbMatch {
    char category[12]; /* "cdplayerini" for a match from the local cache */
    char discId[12];   /* hexadecimal; the cache key for a cache match */
    int exact;
    char artist[81];
    char title[80];
} CddbMatch;

typedef struct CddbMatchList {
    int count; /* in: capacity of matches; out: matches filled */
    CddbMatch* matches;
} CddbMatchList;

typedef struct CddbSite {
    char host[81];
    int http;
    int port;
    char path[81];
    char latitude[16];
    char longitude[16];
    char description[80];
} CddbSite;

typedef struct CddbSiteList {
    int count; /* in: capacity of sites; out: sites filled */
    CddbSite* sites;
} CddbSiteList;

typedef struct CddbDevice {
    char address[32]; /* "adapter,target,lun" */
    char vendor[32];
    char product[32];
    char revision[32];
} CddbDevice;

/* Room CDDBGetDevices may fill: 8 adapters x 8 targets x 8 LUNs. */
enum { CDDB_MAX_DEVICES = 512 };

CDDB_API void CDDB_CALL CDDBSet(int what, const char* text, int value);
CDDB_API int CDDB_CALL CDDBGet(int reserved, const int* toc, const int* cacheKey, CddbMatchList* list,
                               int localOnly);
CDDB_API int CDDB_CALL CDDBGetDisk(CddbMatch* match, char* buffer, int size);
CDDB_API int CDDB_CALL CDDBGetServers(CddbSiteList* list);
CDDB_API int CDDB_CALL CDDBSubmit(unsigned discId, int test, const char* email, const char* category,
                                  const char* xmcd);
/* 0 with *count devices, or -1. */
CDDB_API int CDDB_CALL CDDBGetDevices(const char* aspiLibrary, int* count, CddbDevice* devices);

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus) && defined(_WIN32) && !defined(_WIN64)
/* The records cross the library boundary: their 32-bit layout is fixed. */
static_assert(sizeof(CddbMatch) == 192, "CddbMatch layout");
static_assert(sizeof(CddbSite) == 288, "CddbSite layout");
static_assert(sizeof(CddbDevice) == 128, "CddbDevice layout");
static_assert(sizeof(CddbMatchList) == 8 && sizeof(CddbSiteList) == 8, "list layout");
#endif

#endif /* KOVA_CDDB_H */

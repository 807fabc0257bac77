// Settings, request texts and reply parsers of the CDDB protocol over HTTP.
#include "CddbCore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kDefaultServer[] = "gnudb.gnudb.org";
const char kDefaultUser[] = "kova@localhost";
const char kDefaultClient[] = "cddb.dll 1.10";
const char kDefaultQueryPath[] = "/~cddb/cddb.cgi";
const char kDefaultSubmitPath[] = "/~cddb/submit.cgi";

// A null text leaves the field as it is. Reading stops after size - 1 characters, so a longer text
// is cut to fit. The escape swaps one character for another and cannot lengthen the value.
void SetText(char* field, size_t size, const char* text, bool escape)
{
    if (!text)
        return;
    std::string value(text, strnlen(text, size - 1));
    if (escape)
        CddbPlusEscape(value);
    CddbCopyText(field, size, value.c_str());
}

// The value travels through a variable argument list, so each format must hold exactly one long
// long conversion such as "%lld". The longest decimal has 20 characters and fits the buffer.
std::string Format(const char* format, long long value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

bool IsControl(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass as less than 0x20.
    // Without the cast, accented letters would count as control characters.
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

bool IsBlank(char c)
{
    return c == ' ';
}

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsSiteTokenChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '/' || c == '~';
}

// One token of a site line: at most limit characters of the token set, which
// must be followed by a blank.
bool SiteToken(const char*& p, char* dest, size_t limit)
{
    p = SkipBlanks(p);
    size_t n = 0;
    // The scan stops at the limit, so an overlong token fails the blank test below: with a limit
    // of 5, "123456 " stops at "6". On success p rests on the blank after the token, ready for the
    // next call, and dest needs limit + 1 bytes.
    while (n < limit && IsSiteTokenChar(p[n]))
        ++n;
    if (n == 0 || !IsBlank(p[n]))
        return false;
    CddbCopyText(dest, limit + 1, p, n);
    p += n;
    return true;
}

}  // namespace

CddbSettings& CddbConfig()
{
    // Built on the first call; every caller then shares this one object, and changes made through
    // the reference show in the next request.
    static CddbSettings settings = [] {
        CddbSettings s;
        CddbResetSettings(s);
        return s;
    }();
    return settings;
}

void CddbResetSettings(CddbSettings& s)
{
    // Clearing everything first also turns the proxy off and empties its name and port, which get
    // no default below.
    std::memset(&s, 0, sizeof s);
    CddbCopyText(s.server, sizeof s.server, kDefaultServer);
    CddbCopyText(s.client, sizeof s.client, kDefaultClient);
    CddbCopyText(s.user, sizeof s.user, kDefaultUser);
    CddbCopyText(s.queryPath, sizeof s.queryPath, kDefaultQueryPath);
    CddbCopyText(s.submitPath, sizeof s.submitPath, kDefaultSubmitPath);
    s.serverPort = 80;
    s.useCache = 1;
    s.usePost = 1;
}

void CddbApplySetting(CddbSettings& s, int what, const char* text, int value)
{
    switch (what) {
    case CDDB_SET_SERVER: SetText(s.server, sizeof s.server, text, false); break;
    case CDDB_SET_PROXY: SetText(s.proxy, sizeof s.proxy, text, false); break;
    case CDDB_SET_USE_PROXY: s.useProxy = value; break;
    // Client and user are joined by "+" inside the hello part of a form body, so blanks and "@"
    // are replaced on entry. The server, proxy and path texts are stored unchanged.
    case CDDB_SET_CLIENT: SetText(s.client, sizeof s.client, text, true); break;
    case CDDB_SET_USER: SetText(s.user, sizeof s.user, text, true); break;
    case CDDB_SET_PROXY_PORT: s.proxyPort = static_cast<unsigned short>(value); break;
    case CDDB_SET_QUERY_PATH: SetText(s.queryPath, sizeof s.queryPath, text, false); break;
    case CDDB_SET_SERVER_PORT: s.serverPort = static_cast<unsigned short>(value); break;
    case CDDB_SET_USE_CACHE: s.useCache = value; break;
    case CDDB_SET_USE_POST: s.usePost = value; break;
    case CDDB_SET_SUBMIT_PATH: SetText(s.submitPath, sizeof s.submitPath, text, false); break;
    default: break;
    }
}

void CddbPlusEscape(std::string& text, size_t from)
{
    // The character at from itself is never changed. "kova@localhost" becomes "kova+localhost".
    for (size_t i = from + 1; i < text.size(); ++i)
        if (text[i] == ' ' || text[i] == '@')
            text[i] = '+';
}

bool CddbTocValid(const int* toc)
{
    // toc[0] is the disc id, toc[1] the track count, then come the track offsets and one closing
    // value. Only the count is checked here; the caller must supply count + 3 integers.
    return toc && toc[1] >= 1 && toc[1] <= CDDB_MAX_TRACKS;
}

std::string CddbQueryBody(const CddbSettings& s, const int* toc)
{
    const int tracks = toc[1];
    // The cast to 32 bits keeps a disc id with its top bit set at eight digits. Without it, -1
    // would widen to sixteen "f" digits instead of "ffffffff".
    std::string body = "cmd=cddb+query+" + Format("%08llx", static_cast<uint32_t>(toc[0])) + "+" +
                       Format("%lld", tracks) + "+";
    for (int i = 0; i < tracks; ++i)
        body += Format("%lld", toc[2 + i]) + "+";
    const size_t tail = body.size();
    body += Format("%lld", toc[2 + tracks]) + "&hello=" + s.user + "+" + s.client + "&proto=3";
    // Escaping runs again over the hello part because the default user is stored with its "@". It
    // starts at the closing toc value, as nothing before that needs replacing.
    CddbPlusEscape(body, tail);
    return body;
}

std::string CddbReadBody(const CddbSettings& s, const char* category, const char* discId)
{
    // Category and disc id go in unchanged, since escaping starts only behind them. A blank or "&"
    // in either would alter the form.
    std::string body = std::string("cmd=cddb+read+") + category + "+" + discId;
    const size_t tail = body.size();
    body += std::string("&hello=") + s.user + "+" + s.client + "&proto=3";
    CddbPlusEscape(body, tail);
    return body;
}

std::string CddbSitesBody(const CddbSettings& s)
{
    std::string body = std::string("cmd=sites&hello=") + s.user + "+" + s.client + "&proto=3";
    CddbPlusEscape(body);
    return body;
}

std::string CddbSubmitHeaders(unsigned discId, const char* category, const char* email, bool test)
{
    // Each line, the last one included, ends in CR LF, because CddbHttpRequest appends
    // Content-Length directly behind this text. Category and email are inserted unchanged, so a
    // line break in them would start another header.
    return std::string("Category: ") + category + "\r\nDiscid: " + Format("%08llx", discId) +
           "\r\nUser-Email: " + email + "\r\nSubmit-Mode: " + (test ? "test" : "submit") + "\r\n";
}

std::string CddbHttpRequest(const CddbSettings& s, CddbForm form, const char* path, const std::string& body,
                            const std::string& extraHeaders)
{
    const bool viaProxy = form == CddbForm::Proxy;
    // This form has no header section, so extraHeaders is dropped and the body becomes the query
    // string.
    if (form == CddbForm::Get)
        return std::string("GET ") + path + "?" + body + "\r\n";
    std::string request = "POST ";
    // A proxy needs the absolute address to know which server to contact; a direct request names
    // only the path.
    if (viaProxy)
        request += std::string("http://") + s.server;
    request += path;
    request +=
        " HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\nUser-Agent: Kova110\r\n";
    request += extraHeaders;
    // The extra 2 counts the CR LF sent after the body: a body of 50 characters is announced as
    // 52.
    request += "Content-Length: " + Format("%lld", static_cast<long long>(body.size()) + 2) + "\r\n\r\n";
    request += body;
    request += "\r\n";
    return request;
}

bool CddbIsToken(const char* text, size_t limit)
{
    if (!text)
        return false;
    size_t n = CddbFieldLength(text, limit);
    // The limit includes the terminator, so a field filled to its end without one is refused, as
    // is an empty text. A string of n characters therefore needs a limit of at least n + 1.
    if (n == 0 || n == limit)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-'))
            return false;
    }
    return true;
}

bool CddbIsHeaderValue(const char* text)
{
    return text && !std::strpbrk(text, "\r\n");
}

bool CddbIsPlainText(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (IsControl(text[i]))
            return false;
    return true;
}

bool CddbIsPlainRecord(const std::string& record)
{
    for (size_t i = 0; i < record.size(); ++i) {
        const char c = record[i];
        // A CR passes only directly before an LF. A lone CR falls through to the control character
        // test and fails the record.
        if (c == '\n' || c == '\t' || (c == '\r' && i + 1 < record.size() && record[i + 1] == '\n'))
            continue;
        if (IsControl(c))
            return false;
    }
    return true;
}

const char* cddb_skip_http_header(const char* reply)
{
    if (std::strncmp(reply, "HTTP", 4) == 0) {
        const char* blank = std::strstr(reply, "\r\n\r\n");
        if (blank)
            return blank + 4;
    }
    // A reply without a header, or with one that never ends, comes back whole. In the second case
    // the text still starts with "HTTP", so the status checks that follow reject it.
    return reply;
}

const char* cddb_next_reply_line(const char* cursor, char* line, size_t size)
{
    const char* end = std::strstr(cursor, "\r\n");
    // A last piece without CR LF is dropped, not returned: the line is empty and the cursor lands
    // on the terminator, which ends the loop in ReadListLines.
    if (!end) {
        line[0] = '\0';
        return cursor + std::strlen(cursor);
    }
    size_t n = static_cast<size_t>(end - cursor);
    if (n > kReplyLineChars)
        n = kReplyLineChars;
    CddbCopyText(line, size, cursor, n);
    // The cursor passes the whole line even when the copy was shortened, so the cut-off rest is
    // not read as a line of its own.
    return end + 2;
}

int CddbReplyStatus(const char* text)
{
    // The test stops at the first character that is no digit, the terminator included, so a short
    // line is not read past its end. 0 stands for no status.
    for (int i = 0; i < 3; ++i)
        if (text[i] < '0' || text[i] > '9')
            return 0;
    return (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
}

bool cddb_parse_match_line(CddbMatch* match, const char* line)
{
    // Fields are gathered in a local copy, so *match stays untouched when the line is refused. A
    // line looks like "rock 940aac0d Artist / Title".
    CddbMatch m = {};
    const char* p = line;
    size_t n = std::strcspn(p, " ");
    if (n == 0 || n >= sizeof m.category || !IsBlank(p[n]))
        return false;
    CddbCopyText(m.category, sizeof m.category, p, n);
    p = SkipBlanks(p + n);

    n = 0;
    // At most eight digits are taken, so a ninth one fails the blank test below. An id with no
    // digits fails there too, because the blanks before it were already skipped.
    while (n < 8 && IsHexDigit(p[n]))
        ++n;
    if (!IsBlank(p[n]))
        return false;
    CddbCopyText(m.discId, sizeof m.discId, p, n);
    p = SkipBlanks(p + n);

    n = std::strcspn(p, "/");
    if (p[n] != '/')
        return false;
    // The blank of " / " is no part of the artist: an artist that fills the
    // field is written "artist / title" as much as "artist/title".
    size_t artist = n;
    if (artist > 0 && IsBlank(p[artist - 1]))
        --artist;
    if (artist >= sizeof m.artist)
        return false;
    CddbCopyText(m.artist, sizeof m.artist, p, artist);
    p = SkipBlanks(p + n + 1);

    // A title too long for its field is cut, whereas an overlong category or artist refuses the
    // line.
    CddbCopyText(m.title, sizeof m.title, p);
    size_t title = std::strlen(m.title);
    if (title > 0 && (m.title[title - 1] == '\r' || m.title[title - 1] == '\n'))
        m.title[--title] = '\0';
    // Lines split only at CR LF: a bare CR or LF, or any other control
    // character, stays inside a text, and no such text may reach the cache.
    if (!CddbIsPlainText(m.category, std::strlen(m.category)) || !CddbIsPlainText(m.artist, std::strlen(m.artist)) ||
        !CddbIsPlainText(m.title, title))
        return false;
    *match = m;
    return true;
}

// Walks the lines of a list reply up to its "." line: at most 100 lines and no
// more items than the capacity; take(line, slot) tells whether the line filled
// the slot. Returns the number of slots filled.
template <typename Take>
int ReadListLines(const char* cursor, int capacity, Take take)
{
    char line[kReplyLineChars + 1];
    int filled = 0;
    // Refused lines count towards the 100 but use up no slot, so the filled slots stay contiguous
    // from 0. A capacity of zero or less reads nothing.
    for (int i = 0; i < 100 && filled < capacity && *cursor; ++i) {
        cursor = cddb_next_reply_line(cursor, line, sizeof line);
        if (std::strcmp(line, ".") == 0)
            break;
        if (take(line, filled))
            ++filled;
    }
    return filled;
}

void cddb_parse_query_reply(const char* reply, CddbMatchList* list)
{
    // The capacity must be read before count is cleared. A list without an array gets capacity 0,
    // so nothing is written through the null pointer.
    const int capacity = list->matches ? list->count : 0;
    list->count = 0;
    char line[kReplyLineChars + 1];
    const char* cursor = cddb_next_reply_line(cddb_skip_http_header(reply), line, sizeof line);
    const int status = CddbReplyStatus(line);
    CddbMatch m;
    if (status == 200) {
        // An exact match sits on the status line itself, behind "200 ", hence the offset of 4.
        // With 211 the matches follow on lines of their own.
        if (capacity >= 1 && std::strlen(line) > 4 && cddb_parse_match_line(&m, line + 4)) {
            m.exact = 1;
            list->matches[0] = m;
            list->count = 1;
        }
    } else if (status == 211) {
        list->count = ReadListLines(cursor, capacity, [&](const char* text, int slot) {
            if (!cddb_parse_match_line(&m, text))
                return false;
            m.exact = 0;
            list->matches[slot] = m;
            return true;
        });
    }
}

bool cddb_parse_site_line(CddbSite* site, const char* line)
{
    CddbSite s = {};
    const char* p = line;
    char protocol[6];
    char port[6];
    // The order is host, protocol, port, path, latitude, longitude. Each must be followed by a
    // blank, even the longitude when no description follows.
    if (!SiteToken(p, s.host, sizeof s.host - 1) || !SiteToken(p, protocol, sizeof protocol - 1) ||
        !SiteToken(p, port, sizeof port - 1) || !SiteToken(p, s.path, sizeof s.path - 1) ||
        !SiteToken(p, s.latitude, sizeof s.latitude - 1) || !SiteToken(p, s.longitude, sizeof s.longitude - 1))
        return false;
    // Setting bit 0x20 folds ASCII capitals to small letters, so "HTTP" matches. The fifth
    // character must be the terminator, which keeps "https" out.
    s.http = (protocol[0] | 0x20) == 'h' && (protocol[1] | 0x20) == 't' && (protocol[2] | 0x20) == 't' &&
                     (protocol[3] | 0x20) == 'p' && protocol[4] == '\0'
                 ? 1
                 : 0;
    s.port = std::atoi(port);
    // A port text that is no number reads as 0; only http sites then get a default.
    if (s.http && s.port == 0)
        s.port = 80;
    CddbCopyText(s.description, sizeof s.description, SkipBlanks(p));
    if (!CddbIsPlainText(s.description, std::strlen(s.description)))
        return false;
    *site = s;
    return true;
}

void cddb_parse_sites_reply(const char* reply, CddbSiteList* list)
{
    const int capacity = list->sites ? list->count : 0;
    list->count = 0;
    char line[kReplyLineChars + 1];
    const char* cursor = cddb_next_reply_line(cddb_skip_http_header(reply), line, sizeof line);
    if (CddbReplyStatus(line) != 210)
        return;
    // The slot can be parsed into directly, because cddb_parse_site_line writes it only on
    // success.
    list->count = ReadListLines(cursor, capacity, [&](const char* text, int slot) {
        return cddb_parse_site_line(&list->sites[slot], text);
    });
}

bool CddbReadRecord(const char* reply, std::string* record)
{
    const char* text = cddb_skip_http_header(reply);
    if (std::strncmp(text, "210", 3) != 0)
        return false;
    const char* body = std::strchr(text, '\n');
    if (!body)
        return false;
    ++body;
    // Only a final line that is exactly "." closes the record; without it the
    // reply ended early and the record cannot be trusted.
    size_t end = std::strlen(body);
    // The end is peeled in order: LF, CR, then the dot, which must stand at the start of a line.
    // "DTITLE=A\r\n.\r\n" yields "DTITLE=A\r\n", while a text ending in "Hello." is refused.
    if (end > 0 && body[end - 1] == '\n')
        --end;
    if (end > 0 && body[end - 1] == '\r')
        --end;
    if (end == 0 || body[end - 1] != '.')
        return false;
    --end;
    if (end > 0 && body[end - 1] != '\n')
        return false;
    std::string lines(body, end);
    if (!CddbIsPlainRecord(lines))
        return false;
    *record = lines;
    return true;
}

bool CddbSubmitAccepted(const char* reply)
{
    return std::strncmp(cddb_skip_http_header(reply), "200", 3) == 0;
}

void CddbCopyText(char* dest, size_t size, const char* src, size_t srcLength)
{
    if (size == 0)
        return;
    // The copy does not stop at a terminator within srcLength, and the two ranges must not
    // overlap.
    size_t n = srcLength < size - 1 ? srcLength : size - 1;
    std::memcpy(dest, src, n);
    dest[n] = '\0';
}

void CddbCopyText(char* dest, size_t size, const char* src)
{
    // The length scan is bounded by size, so a source without a terminator is read for at most
    // size bytes.
    CddbCopyText(dest, size, src, strnlen(src, size));
}

size_t CddbFieldLength(const char* field, size_t size)
{
    return strnlen(field, size);
}

int CddbPtAdapterCount(const unsigned char* ports, int count)
{
    int adapters = 0;
    // Ports 0 and 2 give 3 adapters, with adapter 1 present but empty; no drives give 0.
    for (int i = 0; i < count; ++i)
        if (ports[i] + 1 > adapters)
            adapters = ports[i] + 1;
    // ASPI reports the count in one byte: a drive on port 255 would make it 0,
    // "no adapters", and hide the drives on every other port too.
    return adapters > 255 ? 255 : adapters;
}

void CddbInquiryTexts(const unsigned char* data, char vendor[9], char product[17], char revision[5])
{
    // The INQUIRY fields have fixed widths of 8, 16 and 4 bytes and no terminator, so each output
    // is one byte larger. Padding blanks are kept.
    CddbCopyText(vendor, 9, reinterpret_cast<const char*>(data + 8), 8);
    CddbCopyText(product, 17, reinterpret_cast<const char*>(data + 16), 16);
    CddbCopyText(revision, 5, reinterpret_cast<const char*>(data + 32), 4);
}

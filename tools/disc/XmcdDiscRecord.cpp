/*
 * Reads a disc record line by line with a state machine and keeps its titles, offsets and ids.
 * Create copies the text, SetOption adjusts the rules, Parse does the reading and the getters
 * serve the result until Destroy. Parse sends # lines to HeaderLine, which makes one XmcdTrack per
 * frame offset, and other lines to KeyLine, which fills those tracks. m_state holds a HeaderPhase
 * first and a KeyKind later, with m_header telling which. EndChecks and SplitDiscTitle run after
 * the last line.
 */
#include "XmcdDiscRecord.h"

#include "DiscMessage.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// Header phases while the comment header is read.
enum HeaderPhase {
    BeforeOffsets = 0,
    InOffsets = 1,
    BeforeDiscLength = 2,
    BeforeRevision = 3,
    HeaderComplete = 4,
    HeaderError = -99,
};

// The kind of the last accepted key line once the header is over.
enum KeyKind {
    NoKey = 0,
    KeyDiscId = 1,
    KeyDiscTitle = 2,
    KeyYear = 3,
    KeyGenre = 4,
    KeyTrackTitle = 5,
    KeyExtendedDisc = 6,
    KeyExtendedTrack = 7,
    KeyPlayOrder = 8,
};

const int EmptyRecordSize = 32768;

bool StartsWith(const char* line, const char* prefix)
{
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// Takes a plain char of any value, where std::isspace is undefined for negative ones.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A decimal number after optional blanks, as scanf's " %d" reads it but without
// its undefined behaviour on overflow: a number outside int is no number.
bool ReadInt(const char* text, int* value)
{
    while (IsSpace(*text))
        ++text;
    // strtoll returns 0 when it finds no digits, so a digit must be seen first to tell that from a
    // real 0. Text after the number is ignored: "12=abc" reads as 12.
    if (!(*text >= '0' && *text <= '9') && !((*text == '-' || *text == '+') && text[1] >= '0' && text[1] <= '9'))
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // spoil the test below.
    errno = 0;
    long long number = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    *value = static_cast<int>(number);
    return true;
}

// The text after the first "=", or null when the line has none.
const char* ValueOf(const char* line)
{
    const char* equals = std::strchr(line, '=');
    return equals ? equals + 1 : nullptr;
}

}  // namespace

// m_capacity is derived from m_text, which works because members are initialised in the order of
// their declaration. If calloc fails, the capacity of 0 makes the first Append allocate.
GrowText::GrowText() : m_text(static_cast<char*>(std::calloc(64, 1))), m_length(0), m_capacity(m_text ? 64 : 0) {}

GrowText::~GrowText()
{
    std::free(m_text);
}

// The text passed in must not point into this object's own buffer, because growing frees that
// buffer before the new text is copied.
const char* GrowText::Append(const char* text)
{
    size_t added = std::strlen(text);
    // Lengths stay far below INT_MAX: records are bounded by their text, but a
    // hostile length must not wrap the capacity arithmetic.
    if (added > static_cast<size_t>(INT_MAX / 2) - static_cast<size_t>(m_length) - 128)
        return nullptr;
    // Equality grows as well, to leave room for the terminator: 60 characters plus 4 in a capacity
    // of 64 need 65 bytes, so the new capacity is 4 + 60 + 128 = 192.
    if (m_length + static_cast<int>(added) >= m_capacity) {
        int capacity = static_cast<int>(added) + m_length + 128;
        char* grown = static_cast<char*>(std::calloc(static_cast<size_t>(capacity), 1));
        // The old buffer is still in place here, which is what keeps the text unchanged on
        // failure.
        if (!grown)
            return nullptr;
        if (m_text)
            std::memcpy(grown, m_text, static_cast<size_t>(m_length));
        std::free(m_text);
        m_text = grown;
        m_capacity = capacity;
    }
    std::memcpy(m_text + m_length, text, added + 1);
    m_length += static_cast<int>(added);
    return m_text;
}

void GrowText::Assign(const char* text, int length)
{
    // Copied before the buffer is emptied, so text may be a part of this object's own text. The
    // copy also supplies the terminator that Append needs, since the source may run on past
    // length.
    std::string copy(text, static_cast<size_t>(length));
    m_length = 0;
    if (m_text)
        m_text[0] = '\0';
    Append(copy.c_str());
}

// The record works on its own copy, so the caller keeps ownership of text. Null text gives a
// zeroed buffer, which Parse refuses as empty. A record that is returned has a non-null m_text,
// and Parse relies on that.
XmcdDiscRecord* XmcdDiscRecord::Create(const char* text)
{
    XmcdDiscRecord* record = new (std::nothrow) XmcdDiscRecord;
    if (!record)
        return nullptr;
    size_t size = text ? std::strlen(text) + 1 : EmptyRecordSize;
    if (size > static_cast<size_t>(INT_MAX)) {
        delete record;
        return nullptr;
    }
    record->m_text = static_cast<char*>(std::calloc(size, 1));
    if (!record->m_text) {
        delete record;
        return nullptr;
    }
    if (text)
        std::memcpy(record->m_text, text, size);
    record->m_textSize = static_cast<int>(size);
    return record;
}

void XmcdDiscRecord::Destroy(XmcdDiscRecord* record)
{
    delete record;
}

// Slots without a track are null, which delete ignores; each track frees its own extended text.
XmcdDiscRecord::~XmcdDiscRecord()
{
    std::free(m_text);
    for (XmcdTrack* track : m_tracks)
        delete track;
}

// Options take effect while Parse runs, so they must be set before it. With OptionYearGenre at 0,
// DYEAR and DGENRE lines are refused rather than skipped; with OptionCheck at 0, EndChecks still
// asks for offsets and a disc title. An unknown option changes nothing and still returns 1.
int XmcdDiscRecord::SetOption(XmcdDiscRecord* record, int option, int value)
{
    if (!record)
        return 0;
    if (option == OptionCheck)
        record->m_check = value;
    else if (option == OptionYearGenre)
        record->m_yearGenre = value;
    return 1;
}

// Counts the frame offsets in the header, not the TTITLE lines.
int XmcdDiscRecord::GetTrackCount(const XmcdDiscRecord* record)
{
    return record ? record->m_trackCount : 0;
}

int XmcdDiscRecord::GetRevision(const XmcdDiscRecord* record)
{
    return record ? record->m_revision : 0;
}

int XmcdDiscRecord::GetTrackTitle(const XmcdDiscRecord* record, int index, char* buffer, int size)
{
    if (!record || index < 0 || index >= MaxTracks || !record->m_tracks[index] || !buffer || size <= 0)
        return 0;
    const GrowText& title = record->m_tracks[index]->title;
    // One byte is kept for the terminator: a title of 12 characters in a buffer of 10 is cut to 9,
    // and the call still returns 1.
    int length = title.Length() < size ? title.Length() : size - 1;
    std::memcpy(buffer, title.Text(), static_cast<size_t>(length));
    buffer[length] = '\0';
    return 1;
}

// Lines end at CR LF, LF CR, a single CR or a single LF. xmcd allows 256
// characters a line; a longer line is reported, never cut into the next one.
bool XmcdDiscRecord::ReadLine(char* line, bool* tooLong)
{
    *tooLong = false;
    const char* text = m_text;
    int pos = m_readPos;
    if (pos >= m_textSize || text[pos] == '\0')
        return false;
    int length = 0;
    while (text[pos] != '\0' && text[pos] != '\r' && text[pos] != '\n') {
        // Reached only when another character follows, so a line of exactly 256 fits. The caller's
        // buffer needs MaxLine + 1 bytes.
        if (length == MaxLine) {
            *tooLong = true;
            line[length] = '\0';
            return true;
        }
        line[length++] = text[pos++];
    }
    line[length] = '\0';
    if (text[pos] == '\r' || text[pos] == '\n') {
        char first = text[pos++];
        // Only a different second character belongs to the same line end. CR LF is one end, while
        // LF LF is two and yields an empty line, which Parse refuses.
        if ((text[pos] == '\r' || text[pos] == '\n') && text[pos] != first)
            ++pos;
    }
    m_readPos = pos;
    return true;
}

// Returns 1 on success and 0 on refusal. A null record or an empty text is refused without a
// message.
int XmcdDiscRecord::Parse(XmcdDiscRecord* record)
{
    if (!record || record->m_text[0] == '\0')
        return 0;
    record->m_state = BeforeOffsets;
    record->m_currentTrack = -1;
    record->m_header = 1;
    record->m_readPos = 0;

    char line[MaxLine + 1];
    bool tooLong = false;
    while (record->ReadLine(line, &tooLong)) {
        if (tooLong) {
            std::string shown = std::string(line) + "...";
            ShowDiscMessage(shown.c_str());
            return 0;
        }
        bool accepted = line[0] != '\0' && (line[0] == '#' ? record->CommentLine(line) : record->KeyLine(line));
        if (!accepted) {
            ShowDiscMessage(line);
            return 0;
        }
    }
    if (const char* failure = record->EndChecks()) {
        ShowDiscMessage(failure);
        return 0;
    }
    // Split only after the checks have passed, so a refused record does not fill Artist() and
    // Title().
    record->SplitDiscTitle();
    return 1;
}

const char* XmcdDiscRecord::EndChecks()
{
    // A record without offsets or without a disc title identifies nothing: the
    // look-up must not take it for a match with empty titles.
    if (m_trackCount == 0)
        return "no track offsets";
    if (m_discTitle.Length() == 0)
        return "no disc title";
    if (!m_check)
        return nullptr;
    for (int i = 0; i < m_trackCount; ++i) {
        if (!m_tracks[i] || m_tracks[i]->title.Length() == 0)
            return "wrong length";
    }
    // m_trackCount is at least 1 here, so the index is valid. Offsets count frames, 75 to the
    // second: with a disc length of 3000 seconds the last track must start before frame 225000.
    // The product is taken in 64 bits because it can exceed int.
    const XmcdTrack* last = m_tracks[m_trackCount - 1];
    if (!last || static_cast<long long>(last->offset) >= static_cast<long long>(m_discLength) * 75)
        return "wrong offset";
    return nullptr;
}

// Cuts at the first " / ", so "A / B / C" gives artist "A" and title "B / C". It waits for the end
// of the record because DTITLE may run over several lines, and the separator may be spread across
// two of them.
void XmcdDiscRecord::SplitDiscTitle()
{
    const char* whole = m_discTitle.Text();
    const char* separator = std::strstr(whole, " / ");
    if (!separator) {
        m_artist.Assign(whole, m_discTitle.Length());
        m_title.Assign(whole, m_discTitle.Length());
        return;
    }
    m_artist.Assign(whole, static_cast<int>(separator - whole));
    m_title.Assign(separator + 3, static_cast<int>(std::strlen(separator + 3)));
}

bool XmcdDiscRecord::CommentLine(const char* line)
{
    // Comments are accepted only above the first key line.
    if (!m_header)
        return false;
    return HeaderLine(line);
}

// Moves through the phases in order, looking for one label at a time. A Revision line above the
// disc length passes as an ordinary comment and is not read, which leaves the header incomplete
// and the first key line refused.
bool XmcdDiscRecord::HeaderLine(const char* line)
{
    switch (m_state) {
    case BeforeOffsets:
        if (std::strstr(line, "Track frame offsets:")) {
            m_state = InOffsets;
            m_currentTrack = -1;
        }
        return true;
    case InOffsets: {
        if (line[0] != '#') {
            m_state = HeaderError;
            return false;
        }
        int number = 0;
        // "#  150" gives an offset of 150, while a bare "#" or a line of words gives no number and
        // ends the list.
        bool hasNumber = ReadInt(line + 1, &number);
        if (hasNumber && number == -2) {
            m_state = HeaderError;
            return false;
        }
        if (hasNumber && number != -1) {
            // A record has 100 track slots; a 101st offset is refused, not stored past them.
            if (m_currentTrack + 1 >= MaxTracks) {
                m_state = HeaderError;
                return false;
            }
            ++m_currentTrack;
            if (!m_tracks[m_currentTrack]) {
                m_tracks[m_currentTrack] = new (std::nothrow) XmcdTrack;
                if (!m_tracks[m_currentTrack])
                    return false;
            }
            m_tracks[m_currentTrack]->offset = number;
            return true;
        }
        // MaxTracks is 100, so the count fits in uint8_t.
        m_trackCount = static_cast<uint8_t>(m_currentTrack + 1);
        m_state = BeforeDiscLength;
        // The line that ended the list is read again in the new phase, since it may already be the
        // one with "Disc length:".
        return HeaderLine(line);
    }
    case BeforeDiscLength:
    case BeforeRevision: {
        const char* label = m_state == BeforeDiscLength ? "Disc length:" : "Revision:";
        const char* found = std::strstr(line, label);
        if (!found)
            return true;
        int number = 0;
        if (!ReadInt(found + std::strlen(label), &number))
            return false;
        if (m_state == BeforeDiscLength) {
            m_discLength = number;
            m_state = BeforeRevision;
        } else {
            m_revision = number;
            m_state = HeaderComplete;
        }
        return true;
    }
    case HeaderComplete:
        return true;
    default:
        return false;
    }
}

bool XmcdDiscRecord::KeyLine(const char* line)
{
    if (m_header) {
        if (m_state != HeaderComplete)
            return false;
        // The state must be cleared because both enums share numbers: HeaderComplete and KeyGenre
        // are both 4, so the first key line would seem to follow a DGENRE line.
        m_state = NoKey;
        m_currentTrack = -1;
        m_header = 0;
    }

    int kind = NoKey;
    if (StartsWith(line, "DISCID=")) {
        if (!DiscIdLine(line + 7))
            return false;
        kind = KeyDiscId;
    } else if (StartsWith(line, "DTITLE=")) {
        // Consecutive DTITLE lines are joined into one title; once another key has come between, a
        // title that already has text is not extended.
        if (m_state != KeyDiscTitle && m_discTitle.Length() > 0)
            return false;
        if (!m_discTitle.Append(line + 7))
            return false;
        kind = KeyDiscTitle;
    } else if (StartsWith(line, "DYEAR=")) {
        // DYEAR must come directly after DTITLE, and DGENRE directly after DYEAR. Their place is
        // checked but their values are not stored.
        if (!m_yearGenre || m_state != KeyDiscTitle)
            return false;
        kind = KeyYear;
    } else if (StartsWith(line, "DGENRE=")) {
        if (!m_yearGenre || m_state != KeyYear)
            return false;
        kind = KeyGenre;
    } else if (StartsWith(line, "TTITLE")) {
        if (!TrackTitleLine(line))
            return false;
        kind = KeyTrackTitle;
    } else if (StartsWith(line, "EXTD=")) {
        // Extended disc text comes after the track titles and may span several lines.
        if (m_state != KeyTrackTitle && m_state != KeyExtendedDisc)
            return false;
        if (line[5] != '\0' && !m_extendedDisc.Append(line + 5))
            return false;
        kind = KeyExtendedDisc;
    } else if (StartsWith(line, "EXTT")) {
        if (!TrackExtendedLine(line))
            return false;
        kind = KeyExtendedTrack;
    } else if (StartsWith(line, "PLAYORDER=")) {
        kind = KeyPlayOrder;
    } else {
        return false;
    }
    // Set only once the line is accepted, because the tests above and the helpers compare against
    // the kind of the previous line.
    m_state = kind;
    return true;
}

bool XmcdDiscRecord::DiscIdLine(const char* value)
{
    // DISCID=id[,id...]; a record may list ids over several lines, ten at most are kept.
    const char* next = value;
    while (next) {
        // The blanks are skipped here so that the sign test below sees the first character of the
        // number; strtoull would accept a sign.
        while (IsSpace(*next))
            ++next;
        char* end = nullptr;
        unsigned long long id = std::strtoull(next, &end, 16);
        // Ids are hexadecimal. Entries without digits, and those beyond the tenth, are passed over
        // without refusing the line.
        if (end != next && *next != '-' && *next != '+' && m_discIdCount < MaxDiscIds)
            m_discIds[m_discIdCount++] = static_cast<uint32_t>(id);
        next = std::strchr(next, ',');
        if (next)
            ++next;
    }
    // The test covers the ids kept so far, so a later DISCID line without a usable id is still
    // accepted if the first id is not zero.
    return m_discIdCount > 0 && m_discIds[0] != 0;
}

bool XmcdDiscRecord::TrackTitleLine(const char* line)
{
    int track = 0;
    if (!ReadInt(line + 6, &track) || track < 0 || track >= MaxTracks)
        return false;
    if (m_state == KeyDiscTitle && m_currentTrack != -1)
        return false;
    // The same number continues a title and the next one starts a new track: after TTITLE3, both
    // TTITLE3 and TTITLE4 are accepted, but TTITLE5 is not.
    if (m_state == KeyTrackTitle && track != m_currentTrack && track != m_currentTrack + 1)
        return false;
    const char* value = ValueOf(line);
    // A slot exists only if the header gave an offset for that track, so a title for any other
    // track is refused, as is an empty one.
    if (!m_tracks[track] || !value || *value == '\0')
        return false;
    if (!m_tracks[track]->title.Append(value))
        return false;
    m_currentTrack = track;
    return true;
}

bool XmcdDiscRecord::TrackExtendedLine(const char* line)
{
    int track = 0;
    if (!ReadInt(line + 4, &track) || track < 0 || track >= MaxTracks)
        return false;
    // The first EXTT line after EXTD may name any track that has a slot; from then on the number
    // stays the same or rises by one.
    if (m_state == KeyExtendedTrack) {
        if (track != m_currentTrack && track != m_currentTrack + 1)
            return false;
    } else if (m_state != KeyExtendedDisc) {
        return false;
    }
    const char* value = ValueOf(line);
    XmcdTrack* slot = m_tracks[track];
    if (!slot || !value)
        return false;
    // An empty value is accepted but allocates nothing, so extended stays null for a track without
    // such text.
    if (*value != '\0') {
        if (!slot->extended)
            slot->extended = new (std::nothrow) GrowText;
        if (!slot->extended || !slot->extended->Append(value))
            return false;
    }
    m_currentTrack = track;
    return true;
}

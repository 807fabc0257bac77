// One xmcd disc record (the text of a CDDB database entry) read into disc title,
// artist and track titles. The parser is strict: the first line out of place
// ends the parse with a message that shows the line.
#pragma once

#include <cstdint>

// A growable, always zero-terminated text.
class GrowText {
public:
    GrowText();
    ~GrowText();
    GrowText(const GrowText&) = delete;
    GrowText& operator=(const GrowText&) = delete;

    // Appends text and returns the whole text, or null when memory ran out (the
    // text is then unchanged).
    const char* Append(const char* text);
    void Assign(const char* text, int length);
    const char* Text() const { return m_text ? m_text : ""; }
    int Length() const { return m_length; }

private:
    char* m_text;
    int m_length;
    int m_capacity;
};

struct XmcdTrack {
    int offset = 0;
    GrowText title;
    GrowText* extended = nullptr;  // made on the first EXTT line of the track
    ~XmcdTrack() { delete extended; }
};

class XmcdDiscRecord {
public:
    enum Option { OptionCheck = 100, OptionYearGenre = 101 };
    enum { MaxTracks = 100, MaxDiscIds = 10, MaxLine = 256 };

    static XmcdDiscRecord* Create(const char* text);
    static void Destroy(XmcdDiscRecord* record);
    static int SetOption(XmcdDiscRecord* record, int option, int value);
    static int Parse(XmcdDiscRecord* record);
    static int GetTrackCount(const XmcdDiscRecord* record);
    static int GetRevision(const XmcdDiscRecord* record);
    static int GetTrackTitle(const XmcdDiscRecord* record, int index, char* buffer, int size);

    // Disc artist and title, split from DTITLE once a parse succeeded.
    const char* Artist() const { return m_artist.Text(); }
    const char* Title() const { return m_title.Text(); }
    int DiscLength() const { return m_discLength; }

private:
    XmcdDiscRecord() = default;
    ~XmcdDiscRecord();

    bool ReadLine(char* line, bool* tooLong);
    bool CommentLine(const char* line);
    bool HeaderLine(const char* line);
    bool KeyLine(const char* line);
    bool DiscIdLine(const char* value);
    bool TrackTitleLine(const char* line);
    bool TrackExtendedLine(const char* line);
    const char* EndChecks();
    void SplitDiscTitle();

    int m_check = 1;
    int m_yearGenre = 1;
    int m_state = 0;
    int m_currentTrack = -1;
    int m_header = 0;
    char* m_text = nullptr;
    int m_textSize = 0;
    int m_readPos = 0;
    GrowText m_artist;
    GrowText m_title;
    GrowText m_discTitle;
    GrowText m_extendedDisc;
    int m_revision = 0;
    uint8_t m_trackCount = 0;
    int m_discLength = 0;
    int m_discIdCount = 0;
    uint32_t m_discIds[MaxDiscIds] = {};
    XmcdTrack* m_tracks[MaxTracks] = {};
};

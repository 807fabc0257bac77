/*
 * Turns the short keys a theme load fails with into sentences for the user. ThemeKeyText finds the
 * sentence of a key in a fixed table, and the reader stores it with its values in a
 * ThemeErrorHelp. DescribeThemeError later puts the line and the element in front and sends the
 * fixed texts through the caller's translation. FillIn sets the values in last, so a translation
 * never has to match a text that already holds a file name or a number. No state is kept between
 * calls.
 */
#include "theme/ThemeErrors.h"

#include <cstring>

namespace {

// Keys are four characters long because ThemeReader::Fail looks up the first four characters of
// its error text and takes the rest as the value for %1. A sentence that needs %2 or more has to
// be given with its own values instead.
struct KeyText {
    const char* key;
    const char* text;
};

// %1 is the value the key is followed by, where it has one.
const KeyText kKeyTexts[] = {
    {"0001", "A window that has a BackgroundBitmap cannot have panels."},
    {"0002", "TogglePos \"%1\" is not a position (x, y) within -32767 to 32767."},
    {"0003", "A ButtonControl cannot stand inside another control; end that control first."},
    {"0004", "The ButtonControl has no Name."},
    {"0005", "Only the button named \"Logo\" may have a URL."},
    {"0006", "A DialControl cannot stand inside another control; end that control first."},
    {"0007", "The DialControl has no Name."},
    {"0008", "The DialControl has no NumFrames."},
    {"0009", "The DialControl has no PixelsPerFrame."},
    {"0010", "A MultiStateControl cannot stand inside another control; end that control first."},
    {"0011", "The MultiStateControl has no Name."},
    {"0012", "The MultiStateControl has no NumStates."},
    {"0013", "A PixSliderControl cannot stand inside another control; end that control first."},
    {"0014", "The PixSliderControl has no Name."},
    {"0015", "The PixSliderControl has no NumStates."},
    {"0016", "A SliderControl cannot stand inside another control; end that control first."},
    {"0017", "The SliderControl has no Name."},
    {"0018", "A VSliderControl cannot stand inside another control; end that control first."},
    {"0019", "The VSliderControl has no Name."},
    {"0020", "A TextControl cannot stand inside another control; end that control first."},
    {"0021", "The TextControl has no Name."},
    {"0022", "A PixmapFontControl cannot stand inside another control; end that control first."},
    {"0023", "The PixmapFontControl has no Name."},
    {"0024", "FontMap belongs inside a PixmapFontControl."},
    {"0025", "The FontMap has no Map."},
    {"0026", "A PixmapTimeControl cannot stand inside another control; end that control first."},
    {"0027", "The PixmapTimeControl has no Name."},
    {"0028", "PartName belongs inside a PixmapTimeControl."},
    {"0029", "The PartName has no Part."},
    {"0030", "The PartName has no Name."},
    {"0031", "Style belongs inside a TextControl."},
    {"0032", "The Style has no Font."},
    {"0033", "No Font element named \"%1\" comes before it."},
    {"0034", "Color \"%1\" is not a colour of the form #RRGGBB."},
    {"0035", "ChangeWindow belongs inside a ButtonControl."},
    {"0036", "The ChangeWindow has no Window."},
    {"0037", "TogglePanel belongs inside a ButtonControl."},
    {"0038", "The TogglePanel has no Panel."},
    {"0039", "DockPosition cannot stand inside a control."},
    {"0040", "DockPosition belongs inside a Window."},
    {"0041", "The DockPosition has no Pos."},
    {"0042", "Pos \"%1\" is not a position (x, y) within -32767 to 32767."},
    {"0043", "Position belongs inside a control."},
    {"0044", "The Position has neither Rect nor Pos."},
    {"0045", "Only a ButtonControl, a MultiStateControl or a PixSliderControl may be placed by Pos."},
    {"0046", "Rect \"%1\" is not a rectangle (left, top, right, bottom) within -32767 to 32767 and at most "
             "16384 pixels a side."},
    {"0047", "Pos \"%1\" is not a position (x, y) within -32767 to 32767."},
    {"0048", "ControlBitmap belongs inside a control."},
    {"0049", "The ControlBitmap has no Rect."},
    {"0050", "The ControlBitmap has no Name."},
    {"0051", "Rect \"%1\" is not a rectangle (left, top, right, bottom) within -32767 to 32767 and at most "
             "16384 pixels a side."},
    {"0052", "SliderTroughBitmap belongs inside a control."},
    {"0053", "SliderTroughBitmap belongs inside a SliderControl or a VSliderControl."},
    {"0054", "The SliderTroughBitmap has no Rect."},
    {"0055", "The SliderTroughBitmap has no Name."},
    {"0056", "The SliderTroughBitmap has no NumFrames."},
    {"0057", "Rect \"%1\" is not a rectangle (left, top, right, bottom) within -32767 to 32767 and at most "
             "16384 pixels a side."},
    {"0058", "ActivationBitmap belongs inside a control."},
    {"0059", "ActivationBitmap belongs inside a PixSliderControl."},
    {"0060", "The ActivationBitmap has no Rect."},
    {"0061", "The ActivationBitmap has no Name."},
    {"0062", "Rect \"%1\" is not a rectangle (left, top, right, bottom) within -32767 to 32767 and at most "
             "16384 pixels a side."},
    {"0063", "ControlStateBitmap belongs inside a control."},
    {"0064", "The ControlStateBitmap has no Rect."},
    {"0065", "The ControlStateBitmap has no Name."},
    {"0066", "The ControlStateBitmap has no State."},
    {"0067", "Rect \"%1\" is not a rectangle (left, top, right, bottom) within -32767 to 32767 and at most "
             "16384 pixels a side."},
    {"0068", "Info belongs inside a control."},
    {"0069", "ThemeInfo cannot stand inside a control."},
    {"0070", "Headlines cannot stand inside a Window."},
    {"0071", "A theme has only one Headlines element."},
    {"0072", "The Headlines element has no URL."},
    {"0073", "The Headlines element has no XMLPath."},
    {"0074", "The Headlines element has no DownloadInterval."},
    {"0075", "The Headlines element has no ChangeInterval."},
    {"0076", "</Controls> stands outside a Window."},
    {"0077", "The control has no Position."},
    {"0078", "The control has no ControlBitmap or ControlStateBitmap."},
    {"0079", "The control has no Info."},
    {"0080", "The TextControl has no Style."},
    {"0081", "Text stands between the tags: \"%1\"."},
    {"0082", "\"%1\" is not a count this control can hold."},
    {"0083", "Panel \"%1\" is defined twice in this window."},
    {"0084", "The theme has no window named \"%1\" and none named \"MainWindow\"."},
    {"0085", "Window \"%1\" would be larger than a window may be: at most 16384 pixels a side and 16777216 "
             "pixels in all."},
    {"0086", "The theme has more %1 elements than a theme may have."},
    {"0087", "File \"%1\" lies outside the theme's folder: a theme may only name files inside it."},
    {"0088", "File \"%1\" is larger than a theme's file may be."},
    {"0089", "The theme archive would unpack to more than a theme may hold."},
    {"0090", "There is not enough memory to load this theme."},
    {"0091", "Font file \"%1\" is no TrueType or OpenType font the player can use."},
    {"0092", "The theme's panels and control pictures would cover more pixels than a player window may compose."},
};

}  // namespace

std::string FillIn(const std::string& text, const std::vector<std::string>& args)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A placeholder is a percent sign and one digit from 1 to 9: "%10" reads as %1 followed by
        // a 0, while "%0" and a percent sign at the end are copied unchanged. The length test
        // comes before the look at the next character.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            size_t n = size_t(text[i + 1] - '1');
            // A placeholder without a value disappears from the text; the digit is skipped in
            // either case.
            if (n < args.size())
                out += args[n];
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Compares the whole key, so a text that merely begins like a key has to be cut to four characters
// by the caller. The result points to a literal and stays valid for the whole run. Null tells the
// caller to use a wording of its own.
const char* ThemeKeyText(const std::string& key)
{
    for (const KeyText& k : kKeyTexts) {
        if (key == k.key)
            return k.text;
    }
    return nullptr;
}

// The translate function must be callable: it is called for the sentence even when there is
// neither a line nor an element, and an empty std::function would throw.
std::string DescribeThemeError(const ThemeErrorHelp& help,
                               const std::function<std::string(const std::string&)>& translate)
{
    std::string where;
    if (help.line > 0 && !help.element.empty())
        where = FillIn(translate("Line %1, %2: "), {std::to_string(help.line), help.element});
    else if (help.line > 0)
        where = FillIn(translate("Line %1: "), {std::to_string(help.line)});
    else if (!help.element.empty())
        where = help.element + ": ";
    // Translated first and filled in afterwards: the look-up needs the sentence with its
    // placeholders, and the values, such as file names, must reach the user unchanged.
    return where + FillIn(translate(help.text), help.args);
}

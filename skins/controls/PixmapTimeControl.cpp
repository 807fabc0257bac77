/*
 * Breaks a time text into digits and passes them as string values to other controls, found by name
 * through the owning window. Init, Show and ValueChanged all lead to Distribute, which works from
 * copies taken under the lock and calls the window after releasing it. A place without a name is
 * skipped.
 */
#include "controls/PixmapTimeControl.h"

#include "controls/ScrollingTextControl.h"
#include "window/Window.h"

#include <cstdio>

namespace {

// Must stay in the order of the Part enum, since SetPart uses the index of the matching key as the
// part number.
const char* const kPartKeys[] = {"MinuteColon", "SecondColon", "Minus",     "HourHundred", "HourTen",
                                 "HourOne",     "MinuteTen",   "MinuteOne", "SecondTen",   "SecondOne"};

}  // namespace

PixmapTimeControl::PixmapTimeControl(Window* owner, const std::string& controlName)
    : Control(owner, controlName, TextTable())
{
}

void PixmapTimeControl::SetPart(const std::string& partKey, const std::string& controlName)
{
    CriticalSectionLock hold(lock);
    for (int i = 0; i < PartCount; ++i)
        if (partKey == kPartKeys[i])
            parts[i] = controlName;
}

bool PixmapTimeControl::IsDragArea()
{
    CriticalSectionLock hold(lock);
    return name != "Time";
}

void PixmapTimeControl::Init() { Distribute(); }

void PixmapTimeControl::HandleEvent(ControlEvent event, const SkinPoint&)
{
    switch (event) {
    case ControlEvent::ButtonUp:
        // The release counts as a click when it has brought the state from Pressed back to
        // MouseOver.
        if (GetState() == ControlState::MouseOver)
            Send(ControlMessageCode::Activated);
        break;
    case ControlEvent::Show:
    case ControlEvent::ValueChanged: Distribute(); break;
    case ControlEvent::MouseEnter: Send(ControlMessageCode::PointerEntered); break;
    case ControlEvent::MouseLeave: Send(ControlMessageCode::PointerLeft); break;
    default: break;
    }
}

void PixmapTimeControl::Distribute()
{
    std::string text, names[PartCount];
    Window* owner;
    {
        CriticalSectionLock hold(lock);
        text = stringValue;
        for (int i = 0; i < PartCount; ++i)
            names[i] = parts[i];
        owner = window;
    }
    if (!owner)
        return;
    bool negative = !text.empty() && text[0] == '-';
    const char* digits = text.c_str() + (negative ? 1 : 0);
    // Numbers a text does not give stay 0.
    int hours = 0, minutes = 0, seconds = 0;
    // "5:07" fills two numbers here, as 5 hours and 7 minutes, so they are cleared and read again
    // as minutes and seconds.
    bool withHours = std::sscanf(digits, "%d:%d:%d", &hours, &minutes, &seconds) == 3;
    if (!withHours) {
        hours = minutes = seconds = 0;
        std::sscanf(digits, "%d:%d", &minutes, &seconds);
    }
    // With no hour place named, hours are folded into the minutes: 1:05:09 shows as 65:09.
    if (names[HourHundred].empty() && names[HourTen].empty() && names[HourOne].empty()) {
        minutes += hours * 60;
        withHours = false;
    }
    auto write = [owner, &names](int part, const std::string& value) {
        if (names[part].empty())
            return;
        std::string copy = value;
        owner->ControlStringValue(names[part], true, copy);
    };
    auto number = [&write](int part, int value) { write(part, std::to_string(value)); };
    if (!names[Minus].empty()) {
        // Reversed on purpose: the named control's disabled image is the minus sign, so a negative
        // time disables it.
        bool enabled = !negative;
        owner->ControlEnable(names[Minus], true, enabled);
    }
    if (withHours) {
        write(MinuteColon, ":");
        // 123 hours go out as 1, 2 and 3.
        number(HourHundred, hours / 100);
        number(HourTen, (hours % 100) / 10);
        number(HourOne, hours % 10);
    }
    write(SecondColon, ":");
    number(MinuteTen, minutes / 10);
    number(MinuteOne, minutes % 10);
    number(SecondTen, seconds / 10);
    number(SecondOne, seconds % 10);
}

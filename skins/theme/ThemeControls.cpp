// The control kinds a theme element makes, and their kind-specific settings.
#include "theme/Theme.h"

#include "controls/ButtonControl.h"
#include "controls/DialControl.h"
#include "controls/MultiStateControl.h"
#include "controls/PixSliderControl.h"
#include "controls/PixmapFontControl.h"
#include "controls/PixmapTimeControl.h"
#include "controls/SliderControl.h"
#include "controls/TextControl.h"

// The reader has checked the counts in spec before it calls this, so they go to the constructors
// as they are. The new control belongs to the caller: the reader frees it with DeleteControl until
// AddControl hands it to a panel. A kind without a case gives null, which OnControl reports as a
// control that cannot be made.
Control* Theme::MakeControl(const ControlSpec& spec, Window* window)
{
    switch (spec.kind) {
    case kButtonControl:
        return spec.hasUrl ? new ButtonControl(window, spec.name, spec.url) : new ButtonControl(window, spec.name);
    case kDialControl:
        return new DialControl(window, spec.name, spec.numFrames, spec.pixelsPerFrame);
    case kMultiStateControl:
        return new MultiStateControl(window, spec.name, spec.numStates);
    case kSliderControl:
        return new SliderControl(window, spec.name, spec.thumbStates, spec.frames, spec.notch, spec.notchWidth);
    case kVSliderControl:
        return new VSliderControl(window, spec.name, spec.thumbStates, spec.frames, spec.notch, spec.notchWidth);
    case kPixSliderControl:
        return new PixSliderControl(window, spec.name, spec.numStates, spec.reveal);
    case kTextControl:
        return new TextControl(window, spec.name);
    case kPixmapFontControl: {
        PixmapFontControl* control = new PixmapFontControl(window, spec.name);
        // Called only to turn the setting on; otherwise the control keeps its own default.
        if (spec.ignoreCase)
            control->SetIgnoreCase(true);
        return control;
    }
    case kPixmapTimeControl:
        return new PixmapTimeControl(window, spec.name);
    default:
        return nullptr;
    }
}

// The cast is unchecked: OnStyle gets here only after ChildOf found an open TextControl.
void Theme::SetTextStyle(Control* control, const TextStyle& style)
{
    static_cast<TextControl*>(control)->SetStyle(style.font, style.align, style.color, style.bold, style.italic,
                                                 style.underline);
}

void Theme::AddFontMapLine(Control* control, const std::string& line)
{
    static_cast<PixmapFontControl*>(control)->AddMapLine(line);
}

void Theme::SetTimePart(Control* control, const std::string& part, const std::string& name)
{
    static_cast<PixmapTimeControl*>(control)->SetPart(part, name);
}

// Both slider kinds arrive here, so the cast needs VSliderControl to derive from SliderControl;
// OnSliderTroughBitmap refuses other kinds first.
void Theme::SetTroughBitmap(Control* control, const TroughSpec& t)
{
    static_cast<SliderControl*>(control)->SetTroughBitmap(t.bitmap, t.rect, t.numFrames, t.horizontal, t.gap,
                                                          t.maxInCenter);
}

// OnActivationBitmap lets no kind but PixSliderControl through, which the unchecked cast relies
// on.
void Theme::SetActivationBitmap(Control* control, Bitmap* bitmap, const SkinRect& rect)
{
    static_cast<PixSliderControl*>(control)->SetActivationBitmap(bitmap, rect);
}

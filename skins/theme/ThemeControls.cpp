// The control kinds a theme element makes, and their kind-specific settings.
#include "theme/Theme.h"

#include "controls/ButtonControl.h"
#include "controls/DialControl.h"
#include "controls/MultiStateControl.h"

// The slider and text controls arrive in their own steps; a kind whose class
// is not built yet refuses its element.
#if __has_include("controls/SliderControl.h")
#include "controls/SliderControl.h"
#define KOVA_HAS_SLIDERS 1
#endif
#if __has_include("controls/PixSliderControl.h")
#include "controls/PixSliderControl.h"
#define KOVA_HAS_PIXSLIDER 1
#endif
#if __has_include("controls/TextControl.h")
#include "controls/TextControl.h"
#define KOVA_HAS_TEXT 1
#endif
#if __has_include("controls/PixmapFontControl.h")
#include "controls/PixmapFontControl.h"
#define KOVA_HAS_PIXMAPFONT 1
#endif
#if __has_include("controls/PixmapTimeControl.h")
#include "controls/PixmapTimeControl.h"
#define KOVA_HAS_PIXMAPTIME 1
#endif

Control* Theme::MakeControl(const ControlSpec& spec, Window* window)
{
    switch (spec.kind) {
    case kButtonControl:
        return spec.hasUrl ? new ButtonControl(window, spec.name, spec.url) : new ButtonControl(window, spec.name);
    case kDialControl:
        return new DialControl(window, spec.name, spec.numFrames, spec.pixelsPerFrame);
    case kMultiStateControl:
        return new MultiStateControl(window, spec.name, spec.numStates);
#ifdef KOVA_HAS_SLIDERS
    case kSliderControl:
        return new SliderControl(window, spec.name, spec.thumbStates, spec.frames, spec.notch, spec.notchWidth);
    case kVSliderControl:
        return new VSliderControl(window, spec.name, spec.thumbStates, spec.frames, spec.notch, spec.notchWidth);
#endif
#ifdef KOVA_HAS_PIXSLIDER
    case kPixSliderControl:
        return new PixSliderControl(window, spec.name, spec.numStates, spec.reveal);
#endif
#ifdef KOVA_HAS_TEXT
    case kTextControl:
        return new TextControl(window, spec.name);
#endif
#ifdef KOVA_HAS_PIXMAPFONT
    case kPixmapFontControl: {
        PixmapFontControl* control = new PixmapFontControl(window, spec.name);
        if (spec.ignoreCase)
            control->SetIgnoreCase(true);
        return control;
    }
#endif
#ifdef KOVA_HAS_PIXMAPTIME
    case kPixmapTimeControl:
        return new PixmapTimeControl(window, spec.name);
#endif
    default:
        return nullptr;
    }
}

void Theme::SetTextStyle(Control* control, const TextStyle& style)
{
#ifdef KOVA_HAS_TEXT
    static_cast<TextControl*>(control)->SetStyle(style.font, style.align, style.color, style.bold, style.italic,
                                                 style.underline);
#else
    (void)control;
    (void)style;
#endif
}

void Theme::AddFontMapLine(Control* control, const std::string& line)
{
#ifdef KOVA_HAS_PIXMAPFONT
    static_cast<PixmapFontControl*>(control)->AddMapLine(line);
#else
    (void)control;
    (void)line;
#endif
}

void Theme::SetTimePart(Control* control, const std::string& part, const std::string& name)
{
#ifdef KOVA_HAS_PIXMAPTIME
    static_cast<PixmapTimeControl*>(control)->SetPart(part, name);
#else
    (void)control;
    (void)part;
    (void)name;
#endif
}

void Theme::SetTroughBitmap(Control* control, const TroughSpec& t)
{
#ifdef KOVA_HAS_SLIDERS
    static_cast<SliderControl*>(control)->SetTroughBitmap(t.bitmap, t.rect, t.numFrames, t.horizontal, t.gap,
                                                          t.maxInCenter);
#else
    (void)control;
    (void)t;
#endif
}

void Theme::SetActivationBitmap(Control* control, Bitmap* bitmap, const SkinRect& rect)
{
#ifdef KOVA_HAS_PIXSLIDER
    static_cast<PixSliderControl*>(control)->SetActivationBitmap(bitmap, rect);
#else
    (void)control;
    (void)bitmap;
    (void)rect;
#endif
}

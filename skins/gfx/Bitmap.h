// A theme's image: a name, an optional transparent colour, and the copy
// operations the window surfaces draw with. The theme owns every bitmap;
// windows, panels and controls hold plain pointers.
#pragma once

#include "SkinTypes.h"

#include <string>

class Bitmap {
public:
    explicit Bitmap(const std::string& name) : name_(name) {}
    virtual ~Bitmap() = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    virtual void GetName(std::string& out) const { out = name_; }
    virtual void GetErrorText(std::string& out) const { out = errorText_; }
    // Must come before LoadBitmapFromDisk: the mask is made while loading.
    virtual void SetTransColor(const SkinColor& color)
    {
        transColor_ = color;
        hasTransColor_ = true;
    }
    // True when a transparent colour was set; out is black otherwise.
    virtual bool GetTransColor(SkinColor& out) const
    {
        out = transColor_;
        return hasTransColor_;
    }

    // A point outside the bitmap is transparent.
    virtual bool IsOpaqueAt(const SkinPoint& point) const = 0;
    // 0, or 47 when the file cannot be loaded.
    virtual int LoadBitmapFromDisk(const std::string& path) = 0;
    // Copies an area of dstRect's size from src (top-left srcPoint) to dstRect,
    // clipped to both bitmaps. 1 when src has no image.
    virtual int CopyFrom(const Bitmap& src, const SkinPoint& srcPoint, const SkinRect& dstRect) = 0;
    // As CopyFrom, but src's transparent pixels leave this image as it was.
    virtual int DrawTransparent(const Bitmap& src, const SkinPoint& srcPoint, const SkinRect& dstRect) = 0;
    // Copies src's mask over dstRect; a src without a mask marks it opaque.
    virtual int CopyMaskFrom(const Bitmap& src, const SkinPoint& srcPoint, const SkinRect& dstRect) = 0;
    virtual Bitmap* Clone() const = 0;
    // Makes rect transparent; 1 without a mask.
    virtual int ClearMask(const SkinRect& rect) = 0;
    // False (and black) for a point outside the image.
    virtual bool GetPixel(const SkinPoint& point, SkinColor& out) const = 0;
    // The colours of an area (exclusive) that lies wholly inside the image,
    // row by row, in one read; false (out untouched) otherwise.
    virtual bool ReadPixels(const SkinRect& area, SkinColor* out) const = 0;
    // out.x is the width, out.y the height.
    virtual void GetSize(SkinPoint& out) const = 0;
    virtual void SetPalette(void* palette) = 0;

protected:
    void SetErrorText(const std::string& text) { errorText_ = text; }

    std::string name_;
    std::string errorText_;
    SkinColor transColor_;
    bool hasTransColor_ = false;
};

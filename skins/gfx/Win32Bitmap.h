// A theme bitmap held as a device-independent section, with a one-bit mask
// made from its transparent colour. Images are 24 bits per pixel (8 after the
// palette quantiser remapped them); every copy works on the sections' memory,
// clipped to both bitmaps, so no copy reads or writes outside a bitmap.
#pragma once

#include "Bitmap.h"

#include <windows.h>

#include <cstdint>
#include <vector>

struct BitmapLayout;

class Win32Bitmap : public Bitmap {
public:
    // An empty bitmap, to be loaded.
    explicit Win32Bitmap(const std::string& name);
    // A blank bitmap for composition and back buffers: black and opaque. A
    // size of 0 or less makes a bitmap without image.
    Win32Bitmap(int width, int height, const std::string& name);
    ~Win32Bitmap() override;

    // The width and height a bitmap file declares, checked against what the
    // file holds (BitmapCheck.h) without loading it: 0, or 47 with what is
    // wrong for a file that cannot be read or is no bitmap the system may be
    // given (with the size its header gives, where it gives one).
    static int ProbeFile(const std::string& path, int32_t& width, int32_t& height, std::string& message);

    bool IsOpaqueAt(const SkinPoint& point) const override;
    int LoadBitmapFromDisk(const std::string& path) override;
    int CopyFrom(const Bitmap& src, const SkinPoint& srcPoint, const SkinRect& dstRect) override;
    int DrawTransparent(const Bitmap& src, const SkinPoint& srcPoint, const SkinRect& dstRect) override;
    int CopyMaskFrom(const Bitmap& src, const SkinPoint& srcPoint, const SkinRect& dstRect) override;
    Bitmap* Clone() const override;
    int ClearMask(const SkinRect& rect) override;
    bool GetPixel(const SkinPoint& point, SkinColor& out) const override;
    bool ReadPixels(const SkinRect& area, SkinColor* out) const override;
    void GetSize(SkinPoint& out) const override;
    void SetPalette(void* palette) override { palette_ = static_cast<HPALETTE>(palette); }

    HBITMAP GetImage() const { return image_; }
    HBITMAP GetMask() const { return mask_; }
    HPALETTE GetPalette() const { return palette_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Remakes the mask from the transparent colour (none without one).
    void BuildMask();
    // Mask bit of a point inside the bitmap: true where transparent.
    bool MaskBit(int x, int y) const;
    // The bytes of mask row y (top row 0), one bit a pixel, the leftmost pixel
    // in the high bit; null without a mask.
    const uint8_t* MaskRow(int y) const;

    // The palette steps: count the pixels into a 32768-entry histogram of
    // 15-bit keys, then replace the image by 8-bit indices map[key] + 10.
    void AddToHistogram(uint16_t* histogram) const;
    int RemapToPalette(const uint16_t* map, const RGBQUAD* colorTable);

private:
    struct Area;
    bool MakeImage(int width, int height, int bitsPerPixel, const RGBQUAD* colorTable);
    bool MakeMask();
    void FreeImage();
    void FreeMask();
    uint8_t* Row(int y) const;
    uint8_t* MaskRowBits(int y) const;
    // n (1 to 8) bits of a mask row from bit x, the first in bit 7 of the
    // result; and the same written into a row.
    static unsigned MaskBits(const uint8_t* row, int x, int n);
    static void PutMaskBits(uint8_t* row, int x, int n, unsigned bits);
    void ReadRgb(int x, int y, uint8_t bgr[3]) const;
    int Copy(const Win32Bitmap& src, const SkinPoint& srcPoint, const SkinRect& dstRect, bool transparent);
    bool DecodeInBands(const std::string& path, const std::vector<uint8_t>& head, const BitmapLayout& layout);

    HBITMAP image_ = nullptr;
    HBITMAP mask_ = nullptr;
    int height_ = 0;
    int width_ = 0;
    uint8_t* bits_ = nullptr;
    HPALETTE palette_ = nullptr;
    int bitsPerPixel_ = 24;
    int stride_ = 0;
    uint8_t* maskBits_ = nullptr;
    int maskStride_ = 0;
    std::vector<RGBQUAD> colorTable_;  // of an 8-bit image
};

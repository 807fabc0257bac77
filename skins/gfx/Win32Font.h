// A theme font: the theme's own font file, loaded privately, and the first
// face of a comma-separated list that the system can give.
#pragma once

#include "Font.h"

#include <windows.h>

class Win32Font : public Font {
public:
    Win32Font(const std::string& name, const std::string& faceList, const std::string& file,
              const std::string& defaultFace);
    ~Win32Font() override;

    // True while the font file's fonts are loaded for this process.
    bool HasPrivateFont() const { return memoryFont_ != nullptr; }
    // What is wrong with a font file that was read and refused (the system
    // never saw it); empty otherwise.
    const std::string& FileProblem() const { return fileProblem_; }

private:
    bool FaceExists(const std::string& face) const;

    // The font file's bytes are loaded into memory rather than added by path:
    // a font added by path keeps its file open (the theme loader could not
    // delete its temporary folder) and is seen by every program.
    HANDLE memoryFont_ = nullptr;
    std::string fileProblem_;
};

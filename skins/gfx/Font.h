// A theme's font: the name the theme uses and the face it resolved to.
#pragma once

#include <string>

class Font {
public:
    Font(const std::string& name, const std::string& file, const std::string& defaultFace)
        : name_(name), file_(file), defaultFace_(defaultFace)
    {
    }
    virtual ~Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    virtual void GetName(std::string& out) const { out = name_; }
    virtual void GetFace(std::string& out) const { out = face_; }

protected:
    std::string name_;
    std::string face_;
    std::string file_;
    std::string defaultFace_;
};

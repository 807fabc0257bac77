// A small volume of a test's own: a tmpfs mounted over a folder of the
// scratch folder and reached through a drive letter of its own in the Wine
// prefix (a link in its dosdevices), so that a test can fill it and see what
// a full disk does to what Kova writes there. Mounting needs root; a test
// skips with why() when it cannot be done.
#pragma once

#include <string>

class SmallVolume {
public:
    explicit SmallVolume(int kilobytes);
    ~SmallVolume();
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    bool ok() const { return !letter_.empty(); }
    const std::string& why() const { return why_; }
    // "K:\" and the like.
    std::string Root() const { return letter_ + ":\\"; }
    // Fills the volume with a file of its own until at most `bytes` are free.
    bool Fill(long long bytes);
    long long FreeBytes() const;

private:
    std::string folder_;  // the Unix mount point
    std::string letter_;
    std::string device_;  // the same folder as Windows names it
    std::string why_;
};

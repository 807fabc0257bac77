#include "SmallVolume.h"

#include "SoxTool.h"
#include "TestEnv.h"

#include <windows.h>

namespace {

// The shell runs inside the test's command line: single quotes only.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

SmallVolume::SmallVolume(int kilobytes)
{
    static int count = 0;
    folder_ = audreltest::UnixPath(kova::testing::ScratchDir()) + "volume" + std::to_string(++count);
    // The first free letter is taken by making its link: two test programs
    // looking at once never get the same one.
    std::string letter;
    bool mounted = audreltest::Shell("( mkdir -p " + Quoted(folder_) + " && mount -t tmpfs -o size=" +
                                         std::to_string(kilobytes) + "k kova-small " + Quoted(folder_) +
                                         " && for l in k l m n o p q t u v w x y; do ln -s " + Quoted(folder_) +
                                         " $WINEPREFIX/dosdevices/$l: 2>/dev/null && echo $l && exit 0; done;"
                                         " umount " + Quoted(folder_) + "; exit 1 )",
                                     &letter);
    while (!letter.empty() && (letter.back() == '\n' || letter.back() == '\r'))
        letter.pop_back();
    if (!mounted || letter.size() != 1) {
        why_ = "no small volume: mounting a tmpfs over " + folder_ + " and naming it in the prefix failed";
        return;
    }
    letter_ = letter;
    // Files are found through the link; the list of drives (what the shell
    // shows under My Computer) is the mount manager's, which read the links
    // when the session started: the drive is named there too.
    device_ = kova::testing::ScratchDir() + "volume" + std::to_string(count);
    if (!::DefineDosDeviceA(0, (letter_ + ":").c_str(), device_.c_str()) ||
        ::GetFileAttributesA(Root().c_str()) == INVALID_FILE_ATTRIBUTES) {
        why_ = "the drive " + Root() + " does not answer";
        // The link and the mount go now: the destructor knows no letter.
        audreltest::Shell("( rm -f $WINEPREFIX/dosdevices/" + letter_ + ":; umount " + Quoted(folder_) +
                          " 2>/dev/null; rmdir " + Quoted(folder_) + " )");
        device_.clear();
        letter_.clear();
    }
}

SmallVolume::~SmallVolume()
{
    // A directory watcher may still hold the folder: then it goes once let go.
    if (!device_.empty())
        ::DefineDosDeviceA(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, (letter_ + ":").c_str(), device_.c_str());
    std::string unlink = letter_.empty() ? "" : "rm -f $WINEPREFIX/dosdevices/" + letter_ + ":; ";
    audreltest::Shell("( " + unlink + "umount " + Quoted(folder_) + " 2>/dev/null || umount -l " + Quoted(folder_) +
                      " 2>/dev/null; rmdir " + Quoted(folder_) + " )");
}

bool SmallVolume::Fill(long long bytes)
{
    if (!ok())
        return false;
    const std::string filler = Quoted(folder_ + "/filler");
    audreltest::Shell("( head -c 1073741824 /dev/zero > " + filler + " 2>/dev/null; truncate -s -" +
                      std::to_string(bytes) + " " + filler + " )");
    long long free = FreeBytes();
    return free >= 0 && free <= bytes;
}

long long SmallVolume::FreeBytes() const
{
    ULARGE_INTEGER available = {}, total = {}, free = {};
    if (!ok() || !::GetDiskFreeSpaceExA(Root().c_str(), &available, &total, &free))
        return -1;
    return static_cast<long long>(available.QuadPart);
}

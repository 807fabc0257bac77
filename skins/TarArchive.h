// The theme archives: gzip-compressed tar archives written and read, and ZIP or
// tar.gz archives unpacked into a folder. Unpacking goes through a temporary
// folder inside the target, so a damaged archive leaves the folder as it was.
#pragma once

#include <string>
#include <vector>

#include "TarFormat.h"

class TarArchive {
public:
    virtual ~TarArchive() = default;

    // Writes the files, in list order and under their base names, into a new
    // tar.gz archive. The archive appears only when every member was written.
    virtual int WriteTgz(const std::string& archive, const std::vector<std::string>& sources);
    // The theme loader's unpack step: a theme data file into the folder. Our
    // data files are plain ZIP or tar.gz archives, so nothing is converted
    // first. 0; 12 when the file cannot be opened (an empty path included);
    // another code when it cannot be unpacked.
    virtual int ExtractThemeData(const std::string& archive, const std::string& folder);
    // Deletes everything inside the folder; the folder itself stays.
    virtual int RemoveTree(const std::string& folder);
    // Deletes the files the last extraction created.
    virtual int UnlinkExtracted();
    // The descriptive title of a theme data file in tar.gz form.
    virtual int ReadThemeTitle(const std::string& archive, std::string* title);

    int ExtractArchive(const std::string& archive, const std::string& folder);
    int ExtractZip(const std::string& archive, const std::string& folder);
    int ExtractTgz(const std::string& archive, const std::string& folder);

    // Full paths of the files the last successful extraction created.
    const std::vector<std::string>& Extracted() const { return extracted; }
    // Member names the last extraction refused or could not unpack.
    const std::vector<std::string>& FailedMembers() const { return failed; }

protected:
    std::vector<std::string> extracted;
    std::vector<std::string> failed;
};

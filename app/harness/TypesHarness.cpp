// scripts/harness types PATH... | --filter MASK: what the file-type table says
// of paths, and the filter of the file dialogs, outside the program.
#include "KovaApp.h"
#include "hub/AppServices.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The framework needs a CWinApp object to exist, but its start-up never runs here, so main has to
// build the type table itself.
CKovaApp theApp;

namespace {

void PrintType(const char* path)
{
    KovaFileTypeService& types = KovaFileTypes();
    // A path without a row gives a negative index; its kind is printed as 0 and the table is not
    // indexed.
    int row = types.FindType(path);
    printf("%s kind=%d playable=%d playlist=%d archive=%d burnable=%d cdtrack=%d track=%d icon=%d\n", path,
           row < 0 ? 0 : types.Types()[row]->kind, types.IsPlayableFile(path) ? 1 : 0,
           types.IsPlayListFile(path) ? 1 : 0, types.IsArchiveFile(path) ? 1 : 0,
           types.IsBurnableFile(path) ? 1 : 0, types.IsCdTrackFile(path) ? 1 : 0, types.GetCdTrackNumber(path),
           types.GetTypeIcon(path));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: types_harness PATH... | --filter MASK [DEFAULT-EXT]\n");
        return 2;
    }
    theApp.BuildFileTypeTable();
    if (strcmp(argv[1], "--filter") == 0) {
        if (argc < 3) {
            fprintf(stderr, "usage: types_harness --filter MASK [DEFAULT-EXT]\n");
            return 2;
        }
        char* end = nullptr;
        // Base 0 takes the notation from the prefix: 16, 0x10 and 020 all give 16.
        long mask = strtol(argv[2], &end, 0);
        // strtol leaves end at the first character it could not read, so "12x" is refused.
        if (!end || *end) {
            fprintf(stderr, "not a number: %s\n", argv[2]);
            return 2;
        }
        DWORD index = 0;
        std::string filter = KovaFileTypes().BuildFilter(static_cast<int>(mask), argc > 3 ? argv[3] : nullptr, &index);
        // The filter holds embedded NULs, at the first of which printf would stop, so each is
        // shown as a bar.
        for (char& c : filter) {
            if (c == '\0')
                c = '|';
        }
        printf("%s\n", filter.c_str());
        if (argc > 3)
            printf("selected=%lu\n", static_cast<unsigned long>(index));
        return 0;
    }
    for (int i = 1; i < argc; ++i)
        PrintType(argv[i]);
    return 0;
}

// Converts a WAV file to another rate and channel count through CAudrel, as
// the converter does, and prints the seconds the conversion took.
//   audrel_convert_bench IN OUT RATE CHANNELS
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audrel.h"

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: audrel_convert_bench IN OUT RATE CHANNELS\n");
        return 2;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);

    CAudrel reader;
    if (reader.GetFromFile(argv[1], 0, nullptr) != 0 || reader.ReadAudioHeader() != 0) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    CAudrel writer;
    writer.initInformat();
    writer.informat.rate = reader.informat.rate;
    writer.informat.size = reader.informat.size == kSizeByte ? kSizeByte : kSizeWord;
    writer.informat.encoding = kEncSigned;
    writer.informat.channels = reader.informat.channels;
    if (writer.WriteToFile(argv[2]) != 0) {
        fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    writer.outformat.rate = atoi(argv[3]);
    writer.outformat.channels = atoi(argv[4]);
    writer.outformat.size = kSizeWord;
    if (writer.PrepareToWrite(0, nullptr) != 0 || writer.WriteAudioHeader() != 0)
        return 1;
    // The decoder's block: 8192 bytes of 16-bit PCM per read.
    std::vector<unsigned char> block(8192);
    for (;;) {
        int n = reader.ReadAudioData(block.data(), static_cast<int>(block.size()));
        if (n <= 0)
            break;
        if (writer.WriteAudioData(reinterpret_cast<short*>(block.data()), n / 2) < 0)
            return 1;
    }
    reader.EndReading();
    if (writer.EndWriting() != 0)
        return 1;
    QueryPerformanceCounter(&end);
    printf("%.3f\n", static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
    return 0;
}

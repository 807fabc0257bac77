/*
 * Sets up a simulated CD engine in a temp folder and builds WAV headers. The constructor writes
 * the engine and its scenario to disk, then makes the client on the window's handle and the device
 * array on the client. The destructor stops the engine first.
 */
#include "LocalEngine.h"

#include <cstdio>

void WriteBytes(const std::string& path, const std::string& bytes)
{
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

std::string WavHeader(unsigned frames)
{
    std::string bytes(44, '\0');
    auto put32 = [&](size_t at, unsigned value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    bytes.replace(0, 4, "RIFF");
    // The RIFF size leaves out the file's first 8 bytes: 100 frames give 36 + 400 = 436.
    put32(4, 36 + frames * 4);
    bytes.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    // Two 16-bit fields in one write, low half first: format 1 (PCM), then 2 channels.
    put32(20, 1 | 2 << 16);
    put32(24, 44100);
    put32(28, 44100 * 4);
    put32(32, 4 | 16 << 16);
    bytes.replace(36, 4, "data");
    put32(40, frames * 4);
    return bytes;
}

LocalEngine::LocalEngine(const char* folderName, const std::string& scenario)
{
    // The tracks the disc showcase writes the files of: 3:10, 4:20, 5:30.
    m_mci.Disc({190, 260, 330});
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    m_folder = std::string(temp) + folderName;
    PutSimulatedEngine(m_folder);
    WriteBytes(m_folder + "\\tarvex.scenario",
               "greet 0\n"
               "reply 41F a~'!b~'!2~'!1:0:0~'!KOVA~'!CD-RW 52~'!1.0~'!1:1:0~'!ACME~'!DVD-RW~'!2.0~'!\n"
               "reply 42A x~'!y~'!52~'!24~'!\n" +
                   scenario);
    m_client.reset(new CdEngineClient(m_main.Handle(), m_folder.c_str()));
    // Comes before EnsureCdEngine, so that the engine's greeting finds a client to go to.
    m_main.Serve(m_client.get());
    m_devices.reset(new CdDevices(m_client.get(), m_folder.c_str()));
    m_devices->EnsureCdEngine();
}

LocalEngine::~LocalEngine()
{
    m_client->StopEngine();
    m_main.Serve(nullptr);
    m_devices.reset();
}

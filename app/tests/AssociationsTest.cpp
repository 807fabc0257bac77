// File-type associations, with HKEY_CLASSES_ROOT redirected to a scratch key.
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "TestKovaApp.h"
#include "WindowPixels.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

const char kProgram[] = "C:\\Program Files\\Kova\\Kova.exe";
const int kWav = 19;

class AssociationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // HKEY_CURRENT_USER is the test's own scratch key already.
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, "ScratchClasses", 0, nullptr, 0, KEY_ALL_ACCESS,
                                                   nullptr, &classes_, nullptr));
        ASSERT_EQ(ERROR_SUCCESS, ::RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_));
        theApp.BuildFileTypeTable();
    }
    void TearDown() override
    {
        ::RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        ::RegCloseKey(classes_);
        ::SHDeleteKeyA(HKEY_CURRENT_USER, "ScratchClasses");
    }

    static void Write(const char* key, const char* value, const char* name = nullptr)
    {
        HKEY k;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr));
        ::RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
        ::RegCloseKey(k);
    }
    // The value, or "<none>" when the key or value is missing.
    static std::string Read(const char* key, const char* name = nullptr)
    {
        char text[1024] = "";
        DWORD size = sizeof text;
        if (::SHGetValueA(HKEY_CLASSES_ROOT, key, name, nullptr, text, &size) != ERROR_SUCCESS)
            return "<none>";
        return text;
    }

    static bool KeyThere(const char* key)
    {
        HKEY k;
        if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
            return false;
        ::RegCloseKey(k);
        return true;
    }

    HKEY classes_ = nullptr;
};

}  // namespace

// Every key and value below a key of HKEY_CLASSES_ROOT, one line each, in
// the registry's order.
static std::string Dump(const std::string& key)
{
    HKEY k;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return "";
    std::string out = "[" + key + "]\n";
    char name[256];
    BYTE data[1024];
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
        if (::RegEnumValueA(k, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        out += std::string(name) + "=" + std::to_string(type) + ":" +
               std::string(reinterpret_cast<char*>(data), dataSize) + "\n";
    }
    std::vector<std::string> subkeys;
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name;
        if (::RegEnumKeyExA(k, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subkeys.push_back(name);
    }
    ::RegCloseKey(k);
    for (const std::string& sub : subkeys)
        out += Dump(key + "\\" + sub);
    return out;
}

// Claiming and giving up again, from a machine where the extension was
// nobody's, from one where another program had it, with what the system
// keeps beside the type, and from one where another program had made a type
// of the same name: afterwards the registry reads as it did before.
TEST_F(AssociationsTest, ClaimAndUnclaimRoundTrip)
{
    struct Case {
        const char* name;
        const char* extensionBefore;
        bool otherProgId;
    } cases[] = {
        {"nobody's", nullptr, false},
        {"another program's", "Other.Wave", false},
        {"another program's type of that name", "WAVAudioFile", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::SHDeleteKeyA(HKEY_CLASSES_ROOT, ".wav");
        ::SHDeleteKeyA(HKEY_CLASSES_ROOT, "WAVAudioFile");
        ::SHDeleteKeyA(HKEY_CLASSES_ROOT, "Other.Wave");
        if (c.extensionBefore) {
            Write(".wav", c.extensionBefore);
            Write(".wav", "audio/wav", "Content Type");
            Write(".wav", "audio", "PerceivedType");
            Write(".wav\\ShellNew", "", "NullFile");
            Write(".wav\\OpenWithProgids", "", "Other.Wave");
            Write("Other.Wave", "Other wave");
        }
        if (c.otherProgId) {
            Write("WAVAudioFile", "Wave sound");
            Write("WAVAudioFile\\DefaultIcon", "C:\\Other\\play.exe,3");
            Write("WAVAudioFile\\shell\\open\\command", "\"C:\\Other\\play.exe\" \"%1\"");
            Write("WAVAudioFile\\shell\\open", "&Play");
        }
        const std::string before = Dump(".wav") + Dump("WAVAudioFile") + Dump("Other.Wave");
        theApp.CheckAssociation(kWav, kProgram);
        EXPECT_EQ(0, KovaFileTypes().Types()[kWav]->claimed);
        KovaFileTypes().Types()[kWav]->claimed = 1;
        theApp.SetAssociation(kWav, kProgram);
        EXPECT_EQ("WAVAudioFile", Read(".wav"));
        EXPECT_EQ(c.extensionBefore ? "audio/wav" : "audio/x-wav", Read(".wav", "Content Type"));
        // A type that was there keeps its name.
        const char* description = c.otherProgId ? "Wave sound" : "Windows WAV file";
        EXPECT_EQ(description, Read("WAVAudioFile"));
        EXPECT_EQ("\"C:\\Program Files\\Kova\\Kova.exe\" \"%1\"", Read("WAVAudioFile\\shell\\open\\command"));
        EXPECT_EQ("C:\\Program Files\\Kova\\Kova.exe,-501", Read("WAVAudioFile\\DefaultIcon"));
        CString name;
        EXPECT_EQ(0, theApp.GetRegisteredTypeName("wav", name));
        EXPECT_STREQ(description, name);

        KovaFileTypes().Types()[kWav]->claimed = 0;
        theApp.CheckAssociation(kWav, kProgram);
        EXPECT_EQ(1, KovaFileTypes().Types()[kWav]->claimed);
        // Claimed again: what was there before is still what comes back.
        theApp.SetAssociation(kWav, kProgram);
        // Another program path is not us.
        theApp.CheckAssociation(kWav, "C:\\Other\\Kova.exe");
        EXPECT_EQ(0, KovaFileTypes().Types()[kWav]->claimed);

        theApp.SetAssociation(kWav, kProgram);  // unclaimed now
        theApp.CheckAssociation(kWav, kProgram);
        EXPECT_EQ(0, KovaFileTypes().Types()[kWav]->claimed);
        // Every key and value as it was, and nothing of Kova's left beside.
        EXPECT_EQ(before, Dump(".wav") + Dump("WAVAudioFile") + Dump("Other.Wave"));
        EXPECT_EQ(c.extensionBefore != nullptr, KeyThere(".wav"));
        EXPECT_EQ(c.otherProgId, KeyThere("WAVAudioFile"));
    }
}

TEST_F(AssociationsTest, AForeignProgIdReadsUnclaimedAndSurvivesUnclaiming)
{
    // The extension belongs to another program; our command key happens to match.
    Write(".wav", "OtherPlayer.Wave");
    Write(".wav", "audio/wav", "Content Type");
    Write("OtherPlayer.Wave\\shell\\open\\command", "\"C:\\Other\\play.exe\" \"%1\"");
    Write("WAVAudioFile\\shell\\open\\command", "\"C:\\Program Files\\Kova\\Kova.exe\" \"%1\"");
    KovaFileTypes().Types()[kWav]->claimed = 1;
    theApp.CheckAssociation(kWav, kProgram);
    EXPECT_EQ(0, KovaFileTypes().Types()[kWav]->claimed);

    // What the options' type page does for every unchecked row.
    KovaFileTypes().Types()[kWav]->claimed = 0;
    theApp.SetAssociation(kWav, kProgram);
    EXPECT_EQ("OtherPlayer.Wave", Read(".wav"));
    EXPECT_EQ("audio/wav", Read(".wav", "Content Type"));
    EXPECT_EQ("\"C:\\Other\\play.exe\" \"%1\"", Read("OtherPlayer.Wave\\shell\\open\\command"));

    // A command key under our ProgID that another program wrote stays too.
    Write("MPEG3AudioFile\\shell\\open\\command", "\"C:\\Other\\play.exe\" \"%1\"");
    theApp.SetAssociation(11, kProgram);
    EXPECT_EQ("\"C:\\Other\\play.exe\" \"%1\"", Read("MPEG3AudioFile\\shell\\open\\command"));

    // Claiming takes the extension over and keeps its content type.
    KovaFileTypes().Types()[kWav]->claimed = 1;
    theApp.SetAssociation(kWav, kProgram);
    EXPECT_EQ("WAVAudioFile", Read(".wav"));
    EXPECT_EQ("audio/wav", Read(".wav", "Content Type"));
    theApp.CheckAssociation(kWav, kProgram);
    EXPECT_EQ(1, KovaFileTypes().Types()[kWav]->claimed);
}

TEST_F(AssociationsTest, AllTypesAreClaimedTogether)
{
    EXPECT_EQ(-1, theApp.CheckAllAssociations());
    for (int i = 0; i < KovaFileTypes().Types().GetSize(); ++i)
        KovaFileTypes().Types()[i]->claimed = 1;
    EXPECT_EQ(0, theApp.WriteAllAssociations());
    EXPECT_EQ(0, theApp.CheckAllAssociations());
    // Archives and images are never associated.
    EXPECT_EQ("<none>", Read(".zip"));
    EXPECT_EQ("<none>", Read(".iso"));
    EXPECT_EQ("PLSPlayListFile", Read(".pls"));
    for (int i = 0; i < KovaFileTypes().Types().GetSize(); ++i)
        KovaFileTypes().Types()[i]->claimed = 0;
    theApp.WriteAllAssociations();
    EXPECT_EQ("<none>", Read(".pls"));
    EXPECT_EQ(-1, theApp.CheckAllAssociations());
}

namespace {

// The pixels and mask of an icon drawn on white, for comparing two icons.
std::vector<COLORREF> Pixels(HICON icon, int size)
{
    return WindowPixels::Drawn(size, size, [&](HDC dc) {
               ::DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
           }).All();
}

}  // namespace

TEST_F(AssociationsTest, DefaultIconNamesTheIconById)
{
    char program[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, program, sizeof program);
    KovaFileTypes().Types()[kWav]->claimed = 1;
    theApp.SetAssociation(kWav, program);
    std::string value = Read("WAVAudioFile\\DefaultIcon");
    size_t comma = value.rfind(',');
    ASSERT_NE(std::string::npos, comma) << value;
    EXPECT_STRCASEEQ(program, value.substr(0, comma).c_str());
    int index = atoi(value.c_str() + comma + 1);
    EXPECT_EQ(-501, index);
    // What the shell does with the value: the icon it extracts is 501, not
    // the program's 502nd icon.
    HICON large = nullptr;
    ASSERT_EQ(1u, ::ExtractIconExA(value.substr(0, comma).c_str(), index, &large, nullptr, 1));
    int size = ::GetSystemMetrics(SM_CXICON);
    HICON expected = static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(501), IMAGE_ICON,
                                                     size, size, 0));
    HICON other = static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(502), IMAGE_ICON,
                                                  size, size, 0));
    ASSERT_TRUE(expected && other);
    EXPECT_TRUE(Pixels(large, size) == Pixels(expected, size));
    EXPECT_FALSE(Pixels(large, size) == Pixels(other, size));
    ::DestroyIcon(large);
    ::DestroyIcon(expected);
    ::DestroyIcon(other);
}

// Start-up with "&Claim file associations when start up": a question only
// when some type is not ours, with an empty caption; Yes claims them all.
TEST_F(AssociationsTest, StartUpReclaimsOnlyWhenAskedAndAnsweredYes)
{
    struct Case {
        int claimType;
        bool allOursBefore;
        int answer;
        size_t questions;
        bool written;
    } cases[] = {
        {0, false, IDYES, 0, false},
        {1, true, IDYES, 0, false},
        {1, false, IDNO, 1, false},
        {1, false, IDYES, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claimType * 100 + c.allOursBefore * 10 + (c.answer == IDYES));
        ::SHDeleteKeyA(HKEY_CLASSES_ROOT, ".wav");
        ::SHDeleteKeyA(HKEY_CLASSES_ROOT, "WAVAudioFile");
        theApp.WriteProfileInt("Settings", "ClaimType", c.claimType);
        for (int i = 0; i < KovaFileTypes().Types().GetSize(); ++i)
            KovaFileTypes().Types()[i]->claimed = c.allOursBefore ? 1 : 0;
        theApp.WriteAllAssociations();
        kova::testing::ClearMessageBoxes();
        kova::testing::SetMessageBoxAnswer(c.answer);
        EXPECT_EQ(c.written, theApp.ReclaimAssociations(nullptr));
        auto boxes = kova::testing::MessageBoxes();
        ASSERT_EQ(c.questions, boxes.size());
        if (!boxes.empty()) {
            EXPECT_EQ("Some files not been associated with me,reclaim them?", boxes[0].text);
            EXPECT_EQ("", boxes[0].caption);
            EXPECT_EQ(static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION), boxes[0].type);
        }
        EXPECT_EQ(c.written || c.allOursBefore ? "WAVAudioFile" : "<none>", Read(".wav"));
    }
    kova::testing::SetMessageBoxAnswer(IDOK);
}

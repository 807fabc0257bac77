// What the conversion wizards' tests share: the application object with its
// type table, a real converter player, the pages installed as Kova.exe
// installs them, sources made by sox in the scratch folder, and message boxes
// recorded and answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "ConvertProgressPage.h"
#include "InstalledConverter.h"
#include "KovaAppFixture.h"
#include "ModalScript.h"
#include "wizard/WizardDlg.h"

class PlayerEngine;
class CWizardDlg;
class CExtractPage;
class CMergePage;

// A top-level window of this thread with the title: tests run side by side
// on one display, and another process's wizard has the same title.
HWND FindOwnWindow(const char* title);

// Answers the next modal window of this thread with the caption, opened by
// what runs in the meantime: act runs in that window's loop once it is up
// and must close it. After ten seconds without one it gives up.
class DialogAnswer {
public:
    DialogAnswer(const char* caption, std::function<void(HWND)> act);
    ~DialogAnswer();
    bool Answered() const { return answered; }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    const char* caption;
    std::function<void(HWND)> act;
    bool answered = false;
    DWORD start;
    UINT_PTR timer;
};

// In the output-format dialog or the MP3 sheet's first page: mono at 22050 Hz.
void PickMono22050(HWND page);

class ConvertTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // The scratch folder's path of a name.
    static std::string Path(const std::string& name);
    static bool Exists(const std::string& name);
    // A two-tone source made by sox; the extension chooses the format (an
    // MP3 goes through lame).
    static void MakeSource(const std::string& name, double seconds, int rate = 44100, int channels = 2);
    // "sox --i -D": the length in seconds (0 when sox cannot read it).
    static double Seconds(const std::string& name);
    // ffprobe's entry of the first audio stream of a scratch file.
    static std::string Probe(const std::string& name, const char* entry);

    // One job of the list, as the main frame's commands put them there; with
    // an output, as the convert page leaves it. Names without a drive are the
    // scratch folder's.
    void AddJob(const std::string& source, const std::string& output = "");

    // The job list through the progress page alone, to the batch's end: true
    // when the page saw it end.
    bool RunBatch();

    // The texts of the message boxes since the last call.
    static std::vector<std::string> TakeBoxes();

    static HWND Item(CWnd* page, int id) { return ::GetDlgItem(page->GetSafeHwnd(), id); }
    static std::string Text(CWnd* page, int id);
    static void SetText(CWnd* page, int id, const std::string& text);
    static bool Enabled(CWnd* page, int id) { return ::IsWindowEnabled(Item(page, id)) != FALSE; }
    static bool Shown(CWnd* page, int id) { return ::IsWindowVisible(Item(page, id)) != FALSE; }
    // A button of the page clicked as the user does (BN_CLICKED to its parent).
    static void Click(CWnd* page, int id);
    // The wizard's Next (or End) as the user presses it; false when disabled.
    static bool PressNext(CWizardDlg& wizard);
    // Sends the question the wizard asks before leaving a page: its answer.
    static int AskToLeave(CWnd* page);
    // The page's "Format..." as the user answers it, mono at 22050 Hz and
    // confirmed: through the MP3 sheet for "mp3", else the output-format
    // dialog. True when the dialog came and was answered.
    static bool ChooseMono22050(CWnd* page, const std::string& ext = "wav");

protected:
    InstalledConverter converter;
    PlayerEngine* engine = nullptr;
    ModalScript script;
    // What the scratch folder held before the case: the rest goes after it.
    std::vector<std::string> scratchBefore;
};

// A wizard of the page under test and the progress page, run by the script.
template <class Page>
class WizardOf {
public:
    explicit WizardOf(const char* title)
    {
        wizard.m_strTitle = title;
        page.m_pWizard = progress.m_pWizard = &wizard;
        // As the wizards open it: extract and merge write the one file named,
        // the list page's batch a file for each item.
        progress.m_nSaveBeside = std::is_same<Page, CExtractPage>::value || std::is_same<Page, CMergePage>::value
                                     ? CConvertProgressPage::kSaveOneFile
                                     : CConvertProgressPage::kSaveEachItem;
        wizard.AddPage(title, &page, Page::IDD);
        wizard.AddPage(title, &progress, CConvertProgressPage::IDD);
    }
    CWizardDlg wizard;
    Page page;
    CConvertProgressPage progress;
};

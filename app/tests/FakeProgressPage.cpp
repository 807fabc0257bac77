/*
 * Starts the first queued job as soon as the dialog opens, then turns the converter's closing
 * message into the IDOK its parent receives. Results a test reads later sit in static members,
 * apart from the per-page done flag.
 */
#include "FakeProgressPage.h"

#include "NotifyTarget.h"
#include "TestKovaApp.h"

bool FakeProgressPage::cancel = false;
int FakeProgressPage::flags[3] = {-1, -1, -1};
std::function<void()> FakeProgressPage::meanwhile;
std::string FakeProgressPage::shownTarget;

BOOL FakeProgressPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    // An empty job list also takes the cancel path, so At(0) below has a job to return.
    if (cancel || KovaJobs().Count() == 0) {
        GetParent()->PostMessage(WM_COMMAND, IDCANCEL);
        return TRUE;
    }
    NotifyTarget* target = new NotifyTarget;
    target->owner = GetSafeHwnd();
    shownTarget.clear();
    targetName = target->outputName = ::CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 10, 10, GetSafeHwnd(), nullptr, nullptr, nullptr);
    // The target must be attached before the conversion starts, as its messages and text go
    // through it.
    KovaJobs().At(0)->SetNotifyTarget(target);
    KovaJobs().StartConversion(KovaJobs().At(0));
    return TRUE;
}

LRESULT FakeProgressPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kNotifyBatchDone && lParam == 0) {
        done = wParam == kBatchFinished;
        char text[MAX_PATH * 2] = "";
        if (targetName)
            ::GetWindowTextA(targetName, text, sizeof text);
        shownTarget = text;
        if (meanwhile)
            meanwhile();
        GetParent()->PostMessage(WM_COMMAND, IDOK);
        return 0;
    }
    // Returning here keeps CDialog from ending this page itself on OK or Cancel.
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        KovaJobs().StopConversion();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

CDialog* NewFakeProgressPage(int showSource, int showTarget, int oneFile, UINT* templateId)
{
    FakeProgressPage::flags[0] = showSource;
    FakeProgressPage::flags[1] = showTarget;
    FakeProgressPage::flags[2] = oneFile;
    *templateId = 9001;
    return new FakeProgressPage;
}

// The cast is unchecked, so the page must come from NewFakeProgressPage.
bool IsFakePageDone(CDialog* page)
{
    return static_cast<FakeProgressPage*>(page)->done;
}

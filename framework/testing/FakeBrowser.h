// A scripted stand-in for the WebBrowser control, for tests of the HTML view
// and of what is built on it: Wine here has no HTML engine, so no real page
// ever loads. While a FakeBrowserRegistration lives, creating the WebBrowser
// class in this process (only in this process: nothing is written to the
// registry) makes a fake browser. It records the calls it receives, hosts a
// plain child window in place, and fires the events a test asks for, the way
// the control fires them: synchronously, arguments by reference.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

namespace kova::testing {

class FakeBrowser {
public:
    virtual ~FakeBrowser() = default;

    // The calls received, in order: "Navigate2 <url>", "GoBack", "GoForward",
    // "GoHome", "Refresh", "Stop", "SetClientSite", "DoVerb <verb>",
    // "InPlaceDeactivate", "Close", "Advise", "Unadvise".
    std::vector<std::string> calls;

    // get_Document hands out a document (a browser that renders) or null.
    bool hasDocument = true;
    // A navigation that is not cancelled completes at once: location set,
    // then NavigateComplete2 and DocumentComplete for the top-level page.
    bool completeNavigations = true;
    std::string homePage = "http://127.0.0.1/home";
    std::string location;
    std::string title;
    // The child window the browser shows itself in while in place.
    HWND window = nullptr;

    // The events. pDisp is the browser itself for the top-level page, a
    // frame object of its own otherwise. FireBeforeNavigate2 answers whether
    // the host cancelled.
    virtual bool FireBeforeNavigate2(const std::string& url, bool topLevel = true) = 0;
    virtual void FireNavigateComplete2(const std::string& url, bool topLevel = true) = 0;
    virtual void FireDocumentComplete(const std::string& url, bool topLevel = true) = 0;
    virtual void FireTitleChange(const std::string& text) = 0;
    virtual void FireCommandStateChange(long command, bool enable) = 0;
    // A link on the page followed: BeforeNavigate2, then, unless cancelled,
    // the navigation.
    virtual void FollowLink(const std::string& url) = 0;
    // Any event with any arguments (last first, as the control passes them),
    // for hosts that must survive events of the wrong shape.
    virtual void FireRaw(DISPID id, VARIANT* args, UINT count) = 0;

    // The document get_Document hands out while hasDocument holds: one of
    // the test's own (the browser keeps a reference), or null for a plain
    // dispatch object with nothing behind it.
    virtual void SetDocument(IDispatch* document) = 0;

    // References held on the browser now: 0 once its host let it go.
    virtual long References() const = 0;
    // Whether a host's event sink is connected.
    virtual bool HasSink() const = 0;
};

// Registers the fake under the WebBrowser class for this process; the
// browsers made stay readable until the registration ends.
class FakeBrowserRegistration {
public:
    FakeBrowserRegistration();
    ~FakeBrowserRegistration();
    FakeBrowserRegistration(const FakeBrowserRegistration&) = delete;
    FakeBrowserRegistration& operator=(const FakeBrowserRegistration&) = delete;

    bool Registered() const { return cookie_ != 0; }
    // The browsers made so far, oldest first.
    const std::vector<FakeBrowser*>& Browsers() const;
    FakeBrowser* Last() const { return Browsers().empty() ? nullptr : Browsers().back(); }

private:
    DWORD cookie_ = 0;
};

}  // namespace kova::testing

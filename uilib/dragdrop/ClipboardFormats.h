// The nine clipboard formats the library's drags carry, and the records whose
// stored form (written through an archive into shared global memory) is the
// clipboard data itself.
#pragma once

#include "KovaFx.h"

#include <shlobj.h>

#include <string>
#include <vector>

class COleDataSource;

class CClipboardFormats : public CObject {
public:
    enum {
        kText,                 // CF_TEXT
        kHDrop,                // CF_HDROP
        kUrl,                  // "UniformResourceLocator"
        kWebSite,              // "CF_WD_WEBSITE"
        kHtml,                 // "HTML Format"
        kWebSiteCategory,      // "CF_WD_WEBSITE_CATEGORY"
        kRightMenu,            // "CF_WD_RIGHTMENU"
        kFileGroupDescriptor,  // "FileGroupDescriptor"
        kShellIdList,          // "Shell IDList Array"
        kCount
    };

    static CClipboardFormats& Instance();
    CLIPFORMAT GetFormat(int index) const;
    // Whether the data object offers any of the nine formats.
    BOOL HasAnyFormat(IDataObject* pData) const;
    // Stores the record's stored form in shared global memory and hands it
    // to the source under the format at index; FALSE when nothing could be
    // stored (the source is left as it was).
    BOOL CacheObject(COleDataSource* pSource, CObject* pRecord, int index, LPFORMATETC lpFormatEtc = nullptr) const;

private:
    CClipboardFormats();
    CLIPFORMAT m_formats[kCount];
};

class CCF_App : public CObject {
    DECLARE_SERIAL(CCF_App)
public:
    void Serialize(CArchive& ar) override;
    LONG m_nValue = 0;
};

class CCF_String : public CObject {
    DECLARE_SERIAL(CCF_String)
public:
    CCF_String() = default;
    explicit CCF_String(LPCSTR pszText) : m_strText(pszText) {}
    void Serialize(CArchive& ar) override;
    virtual CString GetText() const { return m_strText; }
    void SetText(LPCSTR pszText) { m_strText = pszText; }

private:
    CString m_strText;
};

class CCF_WebSite : public CObject {
    DECLARE_SERIAL(CCF_WebSite)
public:
    void Serialize(CArchive& ar) override;
    virtual CString GetFirstText() const { return m_strFirst; }
    virtual CString GetSecondText() const { return m_strSecond; }
    CString m_strFirst;
    CString m_strSecond;
};

class CCF_FolderType : public CObject {
    DECLARE_SERIAL(CCF_FolderType)
public:
    void Serialize(CArchive& ar) override;
    LONG m_nValue = 0;
    CString m_strFirst;
    CString m_strSecond;
};

// Web sites of one application; the list owns its sites.
class CCF_WebSites : public CObject {
    DECLARE_SERIAL(CCF_WebSites)
public:
    ~CCF_WebSites() override;
    void Serialize(CArchive& ar) override;
    CCF_App m_app;
    CObList m_sites;  // of CCF_WebSite
};

// A list of folder types (owned) with the application and a name.
class CCF_DBFolderList : public CObList {
    DECLARE_SERIAL(CCF_DBFolderList)
public:
    ~CCF_DBFolderList() override;
    void Serialize(CArchive& ar) override;
    CCF_App m_app;
    CString m_strName;
};

class CCF_RightMenu : public CObject {
    DECLARE_SERIAL(CCF_RightMenu)
public:
    void Serialize(CArchive& ar) override;
    virtual BOOL IsRightMenu() const { return m_bRightMenu; }
    void SetRightMenu(BOOL bRightMenu) { m_bRightMenu = bRightMenu != FALSE; }

private:
    bool m_bRightMenu = false;
};

// The link a dragged web address becomes: one ".url" descriptor.
class CCF_FileGroupDescriptor : public CObject {
    DECLARE_SERIAL(CCF_FileGroupDescriptor)
public:
    ~CCF_FileGroupDescriptor() override;
    void Serialize(CArchive& ar) override;
    CString m_strTitle;
    LONG m_nItems = 0;
    FILEDESCRIPTORA* m_pDescriptors = nullptr;
};

// Element 0 the parent folder's absolute list, then the items relative to it.
// The lists stay the caller's and must live until the data is cached.
class CCF_ShellIDList : public CObject {
    DECLARE_SERIAL(CCF_ShellIDList)
public:
    void Serialize(CArchive& ar) override;
    virtual void Add(LPCITEMIDLIST pidl) { m_lists.Add(const_cast<LPITEMIDLIST>(pidl)); }
    virtual LPCITEMIDLIST GetAt(int index) const;
    virtual int GetCount() const { return static_cast<int>(m_lists.GetSize()); }

private:
    CArray<LPITEMIDLIST, LPITEMIDLIST> m_lists;
};

// The files of a drag. Names the ANSI code page holds are stored in ANSI, as
// every reader takes them; when one of them it cannot hold, all are stored
// wide (DROPFILES.fWide), so that each names its own file.
class CCF_HDROP : public CObject {
    DECLARE_SERIAL(CCF_HDROP)
public:
    void Serialize(CArchive& ar) override;
    void AddFile(LPCSTR pszName);
    void AddFile(LPCWSTR pszName);
    void SetDropPoint(POINT pt, BOOL bNonClient)
    {
        m_ptDrop = pt;
        m_bNonClient = bNonClient;
    }

private:
    std::vector<std::wstring> m_names;
    POINT m_ptDrop = {0, 0};
    DWORD m_bNonClient = 0;
};

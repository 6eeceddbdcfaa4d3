#pragma once
// The framework's document: the views that show it, update hints, the modified flag,
// title and path, and the new/open/save/close steps. Free of Qt (the song model derives
// from it); the window side reaches it through CViewLink and installs the Save As prompt.
#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/bytestring.h"
#include "platform/core/file.h"
#include "platform/core/msgbox.h"
#include "platform/ui/cmd_target.h"
#include "res/command_ids.h"

class CDocument;

// What a document knows of one of its views.
class CViewLink : public CCmdTarget {
  QVX_DECLARE_CLASS(CViewLink, CCmdTarget)
public:
  virtual void OnUpdate(CViewLink* sender, LPARAM hint, CObject* hintObject) = 0;
  // The frame that holds the view (the target its route continues with), or null.
  virtual CCmdTarget* GetParentFrameTarget() const = 0;
  // Runs a command on the view's frame (the document asks the song window to switch panes).
  virtual bool SendCommandToFrame(UINT id) { auto* f = GetParentFrameTarget(); return f && f->OnCmdMsg(id, nullptr); }
  // Asks the view's frame to close without further questions.
  virtual void CloseParentFrame() = 0;
  // The document's title or modified state changed.
  virtual void OnDocumentTitleChanged() {}
  // The document goes away: forget it.
  virtual void DetachDocument() = 0;
};

// Who keeps documents alive (the document template).
class CDocumentOwner {
public:
  virtual ~CDocumentOwner() = default;
  // Destroys the document; called as the last step of its close.
  virtual void RemoveDocument(CDocument* doc) = 0;
  // Adds a path to the recent-file list.
  virtual void AddToRecentFileList(const CString& path) {}
};

class CDocument : public CCmdTarget {
  QVX_DECLARE_CLASS(CDocument, CCmdTarget)
public:
  // Asks for a file name to save under; false when the user cancelled. Installed by the UI;
  // without it every Save As is cancelled.
  using SaveAsPrompt = std::function<bool(CDocument& doc, CString& path)>;
  static inline SaveAsPrompt s_saveAsPrompt;

  CDocument() {
    m_commandMap.On(cmd::FileSave, [this] { DoFileSave(); });
    m_commandMap.On(cmd::FileSaveAs, [this] { DoSave(nullptr); });
  }
  ~CDocument() override = default;

  // Views.
  void AddView(CViewLink* view) {
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
  }
  void RemoveView(CViewLink* view) { m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end()); }
  const std::vector<CViewLink*>& GetViews() const { return m_views; }
  // Tells every view but the sender.
  void UpdateAllViews(CViewLink* sender, LPARAM hint = 0, CObject* hintObject = nullptr) {
    auto views = m_views;  // a view may go away while it is told
    for (CViewLink* v : views)
      if (v != sender && std::find(m_views.begin(), m_views.end(), v) != m_views.end()) v->OnUpdate(sender, hint, hintObject);
  }

  // State.
  bool IsModified() const { return m_modified; }
  void SetModifiedFlag(bool modified = true) {
    if (m_modified == modified) return;
    m_modified = modified;
    NotifyTitle();
  }
  // Title and path are the system's text (UTF-8): the title is the path's file name.
  const CString& GetTitle() const { return m_title; }
  virtual void SetTitle(const CString& title) { m_title = title; NotifyTitle(); }
  const CString& GetPathName() const { return m_path; }
  // Sets the path and takes its file name as the title.
  virtual void SetPathName(const CString& path, bool addToRecent = true) {
    m_path = path;
    std::size_t slash = path.find_last_of('/');
    SetTitle(slash == std::string::npos ? path : CString(path.substr(slash + 1)));
    if (addToRecent && m_owner) m_owner->AddToRecentFileList(path);
  }
  CDocumentOwner* GetDocOwner() const { return m_owner; }
  void SetDocOwner(CDocumentOwner* owner) { m_owner = owner; }

  // Route: a document's own handlers only.
  bool OnCmdMsg(UINT id, CCmdUI* ui) override { return m_commandMap.Dispatch(id, ui); }

  // Steps of the framework.
  virtual BOOL OnNewDocument() {
    DeleteContents();
    m_modified = false;
    m_path.clear();
    return TRUE;
  }
  // Reads the file through Serialize; a failure is reported and leaves the document empty.
  virtual BOOL OnOpenDocument(const char* path) {
    try {
      CArchive ar(ReadFileBytes(path));
      DeleteContents();
      m_modified = true;  // dirty while reading, as the framework does
      Serialize(ar);
      m_modified = false;
      return TRUE;
    } catch (const std::exception& e) {
      ReportSaveLoadException(path, &e, FALSE, 0);
      DeleteContents();
      m_modified = false;
      return FALSE;
    }
  }
  // Writes the file through Serialize (into a temporary file renamed over the target).
  virtual BOOL OnSaveDocument(const char* path) {
    try {
      CArchive ar;
      Serialize(ar);
      SafeSaveFile(path, ar.GetBuffer());
      m_modified = false;
      NotifyTitle();
      return TRUE;
    } catch (const std::exception& e) {
      ReportSaveLoadException(path, &e, TRUE, 0);
      return FALSE;
    }
  }
  // Closes every frame that shows the document, empties it and hands it to its owner,
  // which destroys it: nothing may touch the document after this returns.
  virtual void OnCloseDocument() {
    auto views = m_views;
    for (CViewLink* v : views)
      if (std::find(m_views.begin(), m_views.end(), v) != m_views.end()) v->CloseParentFrame();
    DeleteContents();
    if (m_owner) m_owner->RemoveDocument(this);
  }
  virtual void DeleteContents() {}
  virtual void Serialize(CArchive& ar) {}
  virtual void ReportSaveLoadException(const char* path, const std::exception* e, BOOL saving, UINT defaultId) {
    AfxMessageBox(saving ? "The file could not be saved." : "The file could not be opened.", MB_ICONEXCLAMATION);
  }
  // True when the frame may close: another frame still shows the document, or the user
  // saved it, or chose not to.
  virtual BOOL CanCloseFrame(CCmdTarget* frame) {
    for (CViewLink* v : m_views)
      if (v->GetParentFrameTarget() != frame) return TRUE;
    return SaveModified();
  }
  // Asks whether to save changes: Yes saves (Save As without a path), No discards,
  // Cancel keeps the document open. False when the document must stay open.
  virtual BOOL SaveModified() {
    if (!IsModified()) return TRUE;
    CString name = m_path.empty() ? m_title : m_path;
    switch (AfxMessageBox(CString::Formatted("Save changes to %s?", PathText(name).c_str()), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
      case IDCANCEL: return FALSE;
      case IDYES: return DoFileSave();
      default: return TRUE;
    }
  }
  // Save: to the current path, or through Save As when there is none.
  BOOL DoFileSave() { return DoSave(m_path.empty() ? nullptr : m_path.c_str()); }
  // Saves to path, or asks for one when path is null; false when cancelled or failed.
  BOOL DoSave(const char* path, bool replacePath = true) {
    CString target = path ? CString(path) : CString();
    if (target.empty()) {
      target = m_path;
      if (!s_saveAsPrompt || !s_saveAsPrompt(*this, target) || target.empty()) return FALSE;
    }
    if (!OnSaveDocument(target.c_str())) return FALSE;
    if (replacePath) SetPathName(target);
    return TRUE;
  }

protected:
  void NotifyTitle() {
    for (CViewLink* v : m_views) v->OnDocumentTitleChanged();
  }

private:
  std::vector<CViewLink*> m_views;
  CString m_title;
  CString m_path;
  bool m_modified = false;
  CDocumentOwner* m_owner = nullptr;
};

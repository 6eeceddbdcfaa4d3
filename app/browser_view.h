#pragma once
// The view of the lesson browser: it fills the frame with the web-browser control, carries
// out the toolbar's commands and follows the control's back and forward state.
#include "platform/ui/view.h"

class CWebBrowser;

// The maker's web server: the web commands' addresses hang from it.
constexpr const char* kMakerWebServer = "https://www.veskar-music.example";
// The folder of song files behind "&Songs", on an FTP server of another host.
constexpr const char* kSongsFtpFolder = "ftp://ftp.guitar-songs.example/pub/qvx/";

class CQVXBrowserView : public CView {
  QVX_DECLARE_CLASS(CQVXBrowserView, CView)
public:
  CQVXBrowserView();
  ~CQVXBrowserView() override;

  // After the frame made the view: the control, then the start page when it exists.
  void OnInitialUpdate() override;
  CWebBrowser* GetWebBrowser() const { return m_browser; }
  void Navigate(const CString& address);

  // The control's event: 1 navigating forward, 2 back; others are ignored.
  void OnCommandStateChange(long command, bool enable);
  BOOL IsForwardEnabled() const { return m_forwardEnabled; }
  BOOL IsBackEnabled() const { return m_backEnabled; }

  // gProgramDir + "startup/welcome.htm".
  static CString StartPagePath();
  // The address of a shortcut menu item (35074-35080), or "" for other ids.
  static CString ShortcutAddress(UINT id);
  // The shortcut menu's items (command, text), 0 for a separator.
  struct MenuItem {
    UINT id;
    const char* text;
  };
  static const MenuItem kShortcutMenu[10];

  // Tests: replaces the shortcut menu's tracking; it gets the menu and returns the chosen
  // command (0: dismissed).
  static inline UINT (*s_trackMenu)(const std::vector<MenuItem>&) = nullptr;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

private:
  void OnWebMenu();
  BOOL m_forwardEnabled = 0;
  BOOL m_backEnabled = 0;
  CWebBrowser* m_browser = nullptr;
};

#pragma once
// A web engine that loads nothing: each control records the URLs it was asked to load and
// lets a test send its command-state events.
#include <QUrl>
#include <QWidget>
#include <vector>

#include "platform/web/web_engine.h"

class FakeWebControl : public qvx::web::IWebControl {
public:
  explicit FakeWebControl(QWidget* parent) : m_widget(new QWidget(parent)) {}
  ~FakeWebControl() override { delete m_widget; }
  QWidget* Widget() override { return m_widget; }
  void Load(const QUrl& url) override { loads.push_back(url); }
  void GoBack() override { ++backs; }
  void GoForward() override { ++forwards; }
  void Stop() override { ++stops; }
  QUrl Url() const override { return loads.empty() ? QUrl() : loads.back(); }

  std::vector<QUrl> loads;
  int backs = 0, forwards = 0, stops = 0;

private:
  QWidget* m_widget;
};

class FakeWebEngine : public qvx::web::IWebEngine {
public:
  FakeWebEngine() { qvx::web::SetWebEngine(this); }
  ~FakeWebEngine() override { qvx::web::SetWebEngine(nullptr); }
  std::unique_ptr<qvx::web::IWebControl> CreateControl(QWidget* parent) override {
    auto control = std::make_unique<FakeWebControl>(parent);
    last = control.get();
    return control;
  }
  FakeWebControl* last = nullptr;  // the control made last (owned by its browser)
};

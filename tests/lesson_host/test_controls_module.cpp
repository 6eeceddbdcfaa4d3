// A control module for the bridge's tests: one control, a counter that draws its count.
//   Count (I2, 0-10, stored as "Start Count"), Label (BStr), Cell(i) (I2, index 0-3),
//   Add(n) -> the new count, fires Changed(count); a left click adds one and fires
//   Clicked(x, y); a key fires Key(code); a right click opens a menu whose item sets 0.
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>

#include "platform/com/class_table.h"
#include "platform/com/dispatch.h"

namespace {
constexpr const char* kCounterId = "{0B6C2F3E-1A2B-4C5D-8E9F-A0B1C2D3E4F5}";

class Counter;

// The widget holds no state beyond its owner: painting reads the owner's count, and mouse and key
// events go back to it. The handlers are defined after Counter, since they need its complete type.
class CounterWnd : public QWidget {
public:
  // A plain QWidget takes no keyboard focus, so without this a click would not lead later key
  // presses here.
  CounterWnd(Counter& owner, QWidget* parent) : QWidget(parent), m_owner(owner) { setFocusPolicy(Qt::ClickFocus); }

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  Counter& m_owner;
};

class Counter : public CDispatchObject {
public:
  // The interface is built once, on the first call, and then shared by the Counters, so its
  // getters and setters get the object as an argument rather than capturing one.
  static const CDispatchInterface& ClassInterface() {
    static CDispatchInterface iface = [] {
      CDispatchInterface i("_DCounter", "_DCounterEvents");
      CDispatchBuilder<Counter>(i)
          .Property(1, "Count", VarType::I2, [](Counter& c) { return CVariant::I2(c.count); },
                    [](Counter& c, const CVariant& v) { c.SetCount(v.AsI2()); return S_OK; })
          .Property(2, "Label", VarType::BStr, [](Counter& c) { return CVariant::Str(c.label); },
                    [](Counter& c, const CVariant& v) { c.label = v.AsStr(); c.Repaint(); return S_OK; })
          .Method(3, "Add", VarType::I2, {{"n", VarType::I2}},
                  [](Counter& c, const std::vector<CVariant>& a, CVariant& r) {
                    // The sum is an int, and SetCount clamps it: with a count of 8, Add(5) gives
                    // 13, stored as 10. The result is read afterwards, so the caller gets 10, and
                    // Changed has fired before the call returns.
                    c.SetCount(c.count + a[0].AsI2());
                    r = CVariant::I2(c.count);
                    return S_OK;
                  })
          .Method(4, "Later", VarType::Empty, {},
                  [](Counter& c, const std::vector<CVariant>&, CVariant&) {
                    // The window is the timer's context, so deleting it within the 10 ms also
                    // drops the pending call.
                    QTimer::singleShot(10, c.window, [&c] { c.SetCount(c.count + 1); });
                    return S_OK;
                  })
          .Event(1, "Changed", {{"count", VarType::I2}})
          .Event(2, "Clicked", {{"x", VarType::I2}, {"y", VarType::I2}})
          .Event(3, "Key", {{"code", VarType::I4}})
          .Persist("Start Count", 1)
          .Persist("Label", 2);
      DispatchMember cell;
      cell.info = {5, "Cell", MemberKind::Property, VarType::I2, {{"i", VarType::I2}}, false};
      cell.get = [](CDispatchObject& o, const std::vector<CVariant>& a, CVariant& r) {
        int i = a[0].AsI2();
        // Checked before the array is touched; an index of 4 or -1 leaves r and the cells as they
        // were.
        if (i < 0 || i > 3) return E_INVALIDARG;
        r = CVariant::I2(static_cast<Counter&>(o).cells[i]);
        return S_OK;
      };
      cell.put = [](CDispatchObject& o, const std::vector<CVariant>& a, const CVariant& v) {
        int i = a[0].AsI2();
        if (i < 0 || i > 3) return E_INVALIDARG;
        static_cast<Counter&>(o).cells[i] = v.AsI2();
        return S_OK;
      };
      i.Add(std::move(cell));
      return i;
    }();
    return iface;
  }
  const CDispatchInterface& Interface() const override { return ClassInterface(); }

  QWidget* CreateControlWindow(QWidget* parent, const CRect& rect) override {
    window = new CounterWnd(*this, parent);
    window->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    window->show();
    return window;
  }
  void DestroyControlWindow() override {
    // Labelled so, it runs events while it goes, as a control closing a box of its own does.
    if (label == "loop on close") {
      // The quit is timed before exec, which blocks for about 50 ms; the window still exists while
      // other events run.
      QEventLoop loop;
      QTimer::singleShot(50, &loop, &QEventLoop::quit);
      loop.exec();
    }
    delete window;
    // Repaint tests this, so a count or label set after the close touches no dead widget.
    window = nullptr;
  }

  // Takes an int so that callers can pass values out of range: 11 becomes 10, -1 becomes 0.
  // Changed fires even if the count stays the same, and after it is stored, so a handler reads the
  // new value.
  void SetCount(int n) {
    count = static_cast<std::int16_t>(std::clamp(n, 0, 10));
    Repaint();
    FireEvent(1, {CVariant::I2(count)});
  }
  void Repaint() {
    if (window) window->update();
  }
  // Changed comes before Clicked; at a count of 10 a click still fires both, with Changed(10).
  void Click(int x, int y) {
    SetCount(count + 1);
    FireEvent(2, {CVariant::I2(static_cast<std::int16_t>(x)), CVariant::I2(static_cast<std::int16_t>(y))});
  }
  // The code is an I4 because Qt's special keys, such as Escape at 0x01000000, do not fit 16 bits.
  void Key(int code) { FireEvent(3, {CVariant::I4(code)}); }

  std::int16_t count = 0;
  std::string label = "n";
  std::array<std::int16_t, 4> cells{};
  QWidget* window = nullptr;
};

void CounterWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // One band per count, so the picture says the count.
  p.fillRect(rect(), Qt::white);
  // A count of 3 paints bands at x 0, 10 and 20, each 8 wide with a gap of 2.
  for (int i = 0; i < m_owner.count; ++i) p.fillRect(i * 10, 0, 8, height(), QColor(0, 0, 200));
}

void CounterWnd::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    m_owner.Click(e->position().toPoint().x(), e->position().toPoint().y());
  } else if (e->button() == Qt::RightButton) {
    // A menu with its own loop, closed as soon as it runs; then the count goes to 0.
    QMenu menu;
    menu.addAction("Zero");
    QTimer::singleShot(0, &menu, &QMenu::close);
    menu.exec(mapToGlobal(e->position().toPoint()));
    m_owner.SetCount(0);
  }
}

void CounterWnd::keyPressEvent(QKeyEvent* e) { m_owner.Key(e->key()); }

CDispatchObject* Make() { return new Counter(); }
const CDispatchInterface* InterfaceOf() { return &Counter::ClassInterface(); }

const CComClassEntry kEntries[] = {
    {kCounterId, "QVXTest.Counter.1", "Counter", ClassKind::Control, 1, 0, 0, true, true, 120, 20, nullptr,
     &InterfaceOf, &Make},
};
const CComClassTable kTable = {"QVXTest", "{0B6C2F3E-1A2B-4C5D-8E9F-A0B1C2D3E400}", "QVXTESTLib", 1, 0, "", "",
                               kEntries, 1};
}  // namespace

// extern "C" keeps the plain names a loader looks up, and default visibility exports them even
// when the build hides symbols.
#define QVX_EXPORT extern "C" __attribute__((visibility("default")))
QVX_EXPORT const CComClassTable* DllGetClassTable() { return &kTable; }
QVX_EXPORT HRESULT DllGetClassObject(const char* clsid, const CComClassEntry** entry) {
  if (!clsid || !entry) return E_POINTER;
  *entry = FindClassEntry(kTable, clsid);
  return *entry ? S_OK : CLASS_E_CLASSNOTAVAILABLE;
}
// Both results are success codes, so a caller has to compare with S_OK to tell them apart.
QVX_EXPORT HRESULT DllCanUnloadNow() { return ModuleLockCount() == 0 ? S_OK : S_FALSE; }
QVX_EXPORT HRESULT DllRegisterServer() { return S_OK; }
QVX_EXPORT HRESULT DllUnregisterServer() { return S_OK; }

/*
 * Sets up a document-hosting control, a panel of buttons and labels, and ellipse controls that
 * share one draw routine. Each control class hands out a function-local static dispatch interface,
 * built on the first call and shared by its instances. In the hosted case the frame puts two views
 * on one document, each view paints through an off-screen image, and the document answers for the
 * command ids it accepts. The panel makes its children in OnCreate and stores them, and OnSize
 * places the buttons from those stored pointers.
 */
#include "controls/placeholder_controls.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include "controls/transport_toolbar.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/painter_device.h"

namespace qvxtools {

namespace {
// A control whose interface has only its about box.
template <class T>
CDispatchInterface AboutOnly(const char* name, const char* events) {
  CDispatchInterface i(name, events);
  CDispatchBuilder<T>(i).Method(DISPID_ABOUTBOX, "AboutBox", VarType::Empty, {},
                                [](T& t, const std::vector<CVariant>&, CVariant&) { t.AboutBox(); return S_OK; });
  return i;
}

// The size is in pixels, not points, so text keeps its height whatever the screen resolution,
// matching the fixed pixel geometry used below.
QFont PixelFont(const char* face, int pixels, bool bold = false) {
  QFont f(face);
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}
}  // namespace

// Nothing is carried out here; the result only says whether the id is accepted. The first test
// takes in every id from kToStart to kStop, so a command numbered between them is accepted too.
bool CQVXCtrlDoc::OnCommand(UINT id, bool) {
  return (id >= Cmd::kToStart && id <= Cmd::kStop) || id == Cmd::kLoops || id == Cmd::kMetronome;
}

void CQVXCtrlView::OnDraw(CDC& dc) const {
  // In isotropic mode the window extent has to be set before the viewport extent. With the default
  // zoom, 1440 logical units cover 75 pixels, and the negative extent makes y grow upwards, so
  // points further down have negative y.
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(1440, -1440);
  dc.SetViewportExt(m_zoomX, m_zoomY);
  dc.SetBkMode(TRANSPARENT);
  CSize client(m_clientWidth, m_clientHeight);
  // Needs the extents set above: a client width of 750 pixels becomes 14400 logical units, which
  // lets the lines span the view at any zoom.
  dc.DPtoLP(&client);
  dc.TextOut(100, 100, "Hello World!");
  for (int i = 0; i < 6; ++i) {
    // The first line lies 1000 units down, about 52 pixels at the default zoom, and each further
    // one 150 units (about 8 pixels) lower.
    dc.MoveTo(0, -1000 - 150 * i);
    dc.LineTo(client.cx, -1000 - 150 * i);
  }
}

void CQVXCtrlView::paintEvent(QPaintEvent*) {
  // At least one pixel each way, because an empty QImage is null and cannot be painted on.
  QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  // The constructor sets WA_OpaquePaintEvent, so Qt erases nothing beforehand; this fill is the
  // view's background and also replaces the image's uninitialised pixels.
  image.fill(Qt::white);
  {
    // The inner scope destroys the device context before the finished image is copied to the
    // widget.
    CImageDC dc(&image);
    OnDraw(dc);
  }
  QPainter(this).drawImage(0, 0, image);
}

void CQVXCtrlView::resizeEvent(QResizeEvent*) {
  // OnDraw reads these cached sizes instead of asking the widget; they are zero until the first
  // resize.
  m_clientWidth = width();
  m_clientHeight = height();
}

void CQVXCtrlView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  m_anchor = e->position().toPoint();
  // Made on the first press and reused afterwards; as a child of the view it is deleted along with
  // it.
  if (!m_band) m_band = new QRubberBand(QRubberBand::Rectangle, this);
  m_band->setGeometry(QRect(m_anchor, QSize()));
  m_band->show();
}

void CQVXCtrlView::mouseMoveEvent(QMouseEvent* e) {
  // The band's visibility serves as the drag flag. Normalizing keeps the rectangle valid when the
  // pointer moves above or to the left of the anchor.
  if (m_band && m_band->isVisible()) m_band->setGeometry(QRect(m_anchor, e->position().toPoint()).normalized());
}

void CQVXCtrlView::mouseReleaseEvent(QMouseEvent*) {
  if (m_band) m_band->hide();
}

int CQVXCtrlFrame::OnCreate(CCreateContext& context) {
  // A result of -1 reports failed creation, so a failure of the base or of the toolbar is passed
  // straight on.
  if (CControlFrame::OnCreate(context) == -1) return -1;
  if (!LoadToolBar(m_toolBar, kTransportToolBar)) return -1;
  return 0;
}

bool CQVXCtrlFrame::OnCreateClient(CCreateContext& context) {
  m_splitter = new QSplitter(Qt::Vertical, this);
  m_splitter->setObjectName(QString::number(kFirstPaneId));
  m_splitter->setChildrenCollapsible(false);
  CQVXCtrlView* first = nullptr;
  for (int row = 0; row < 2; ++row) {
    auto* view = new CQVXCtrlView(m_splitter);
    view->SetDocument(context.currentDoc);
    m_splitter->addWidget(view);
    if (!first) first = view;
  }
  // QSplitter treats these as relative weights when its real height differs: about 300 pixels
  // would be shared roughly as 100 and 200.
  m_splitter->setSizes({50, 100});
  m_client = m_splitter;
  SetActiveView(first);
  return true;
}

CQVXTool3Ctrl::CQVXTool3Ctrl() : CActiveXDocControl("QVXTools.3 Control", CSize(500, 200)) {
  // The factories make the document, the frame and a view. The frame's OnCreateClient creates its
  // two views directly, without going through the view factory.
  SetDocTemplate(std::make_unique<CControlDocTemplate>([] { return std::make_unique<CQVXCtrlDoc>(); },
                                                       [] { return new CQVXCtrlFrame(); },
                                                       [](QWidget* parent) { return new CQVXCtrlView(parent); }));
}

const CDispatchInterface& CQVXTool3Ctrl::ClassInterface() {
  static const CDispatchInterface iface = AboutOnly<CQVXTool3Ctrl>("_DQVXTool3", "_DQVXTool3Events");
  return iface;
}

CQVXTool5Ctrl::CQVXTool5Ctrl() : COleControl("QVXTools.5 Control", CSize(100, 50)) {}

int CQVXTool5Ctrl::OnCreate() {
  QWidget* window = GetWindow();
  const QFont small = PixelFont("MS Sans Serif", 10);
  const QFont notes = PixelFont(kMusicFontFace, 20);
  const QFont large = PixelFont(kMusicFontFace, 100, true);
  for (int i = 0; i < 7; ++i) {
    auto* b = new QPushButton(QString(QChar('A' + i)), window);
    // The letters A to G take ids 32808 to 32814, right up to kStartId at 32815, so an eighth
    // letter would collide with the Start button.
    b->setObjectName(QString::number(kFirstLetterId + i));
    b->setFont(notes);
    b->show();
    m_letters.push_back(b);
  }
  m_start = new QPushButton("Start", window);
  m_start->setObjectName(QString::number(kStartId));
  m_start->setFont(small);
  m_start->show();
  const char* texts[2] = {"C+", "D-"};
  const QRect rects[2] = {QRect(10, 10, 140, 120), QRect(250, 10, 140, 120)};
  for (int i = 0; i < 2; ++i) {
    m_labels[i] = new QLabel(texts[i], window);
    m_labels[i]->setObjectName(QString::number(112 + i));
    m_labels[i]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_labels[i]->setFont(large);
    // The labels get their place once, here; OnSize moves only the buttons.
    m_labels[i]->setGeometry(rects[i]);
    m_labels[i]->show();
  }
  return 0;
}

void CQVXTool5Ctrl::OnSize(int cx, int) {
  // Buttons 40 wide at a step of 45 leave gaps of 5: A starts at 10 and G at 280. Before OnCreate
  // the vector is empty and m_start is null, so an early size change does nothing.
  for (std::size_t i = 0; i < m_letters.size(); ++i) m_letters[i]->setGeometry(10 + 45 * static_cast<int>(i), 150, 40, 40);
  // Start follows the right edge with a margin of 10: at a width of 400 it covers 340 to 390.
  if (m_start) m_start->setGeometry(cx - 60, 150, 50, 25);
}

void CQVXTool5Ctrl::OnDraw(CDC* dc, const CRect& bounds) { dc->FillSolidRect(bounds, m_backColor); }

const CDispatchInterface& CQVXTool5Ctrl::ClassInterface() {
  using T = CQVXTool5Ctrl;
  static const CDispatchInterface iface = [] {
    CDispatchInterface i = AboutOnly<T>("_DQVXTool5", "_DQVXTool5Events");
    CDispatchBuilder<T>(i).Property(DISPID_BACKCOLOR, "BackColor", VarType::Color,
                                    [](T& t) { return CVariant::Color(t.m_backColor); },
                                    [](T& t, const CVariant& v) {
                                      // Only the low 24 bits are kept, so a written 0x02123456
                                      // reads back as 0x123456.
                                      t.m_backColor = v.AsColor() & 0xFFFFFF;
                                      t.InvalidateControl();
                                      t.SetModifiedFlag();
                                      return S_OK;
                                    });
    return i;
  }();
  return iface;
}

void CEllipseControl::OnDraw(CDC* dc, const CRect& bounds) {
  // The ellipse leaves the corners of the bounds untouched, so the whole area is filled first. The
  // downcast holds because WHITE_BRUSH is a brush.
  dc->FillRect(bounds, static_cast<CBrush*>(CGdiObject::GetStockObject(WHITE_BRUSH)));
  dc->Ellipse(bounds);
}

CQVXTool6Ctrl::CQVXTool6Ctrl() : CEllipseControl("QVXTools.6 Control", CSize(100, 50)) {}
CQVXTool7Ctrl::CQVXTool7Ctrl() : CEllipseControl("QVXTools.7 Control", CSize(100, 50)) {}
CQVXTools10Ctrl::CQVXTools10Ctrl() : CEllipseControl("QVXTools.10 Control", CSize(100, 50)) {}

const CDispatchInterface& CQVXTool6Ctrl::ClassInterface() {
  static const CDispatchInterface iface = AboutOnly<CQVXTool6Ctrl>("_DQVXTool6", "_DQVXTool6Events");
  return iface;
}
const CDispatchInterface& CQVXTool7Ctrl::ClassInterface() {
  static const CDispatchInterface iface = AboutOnly<CQVXTool7Ctrl>("_DQVXTool7", "_DQVXTool7Events");
  return iface;
}
const CDispatchInterface& CQVXTools10Ctrl::ClassInterface() {
  static const CDispatchInterface iface = AboutOnly<CQVXTools10Ctrl>("_DQVXTools10", "_DQVXTools10Events");
  return iface;
}

}  // namespace qvxtools

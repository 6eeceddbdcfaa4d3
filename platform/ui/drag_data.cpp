/*
 * Packs a format's bytes into Qt mime data and back, and translates between drop effects and Qt's
 * drop actions. The source calls DoDragDrop, which returns when the drag has ended; a target reads
 * the bytes with GetDragData and replies with AnswerDrag. Both sides must use the same format
 * name, since the mime type is built from it.
 */
#include "platform/ui/drag_data.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

QString DragFormatMimeType(std::string_view formatName) {
  return "application/x-qvx20-" + QString::fromLatin1(formatName.data(), static_cast<qsizetype>(formatName.size()));
}

QMimeData* MakeDragData(std::string_view formatName, const std::vector<std::uint8_t>& bytes) {
  auto* data = new QMimeData;
  data->setData(DragFormatMimeType(formatName),
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  return data;
}

bool GetDragData(const QMimeData* data, std::string_view formatName, std::vector<std::uint8_t>& bytes) {
  const QString type = DragFormatMimeType(formatName);
  // When the format is missing, the caller's bytes keep their old content.
  if (!data || !data->hasFormat(type)) return false;
  const QByteArray b = data->data(type);
  bytes.assign(b.begin(), b.end());
  return true;
}

void AnswerDrag(QDropEvent* event, int effect) {
  if (effect == DROPEFFECT_NONE) {
    event->ignore();
    return;
  }
  event->setDropAction(effect == DROPEFFECT_COPY ? Qt::CopyAction : Qt::MoveAction);
  event->accept();
}

int DoDragDrop(QWidget* source, std::string_view formatName, const std::vector<std::uint8_t>& bytes, int allowedEffects) {
  if (g_dragDropHook) return g_dragDropHook(source, bytes);
  auto* drag = new QDrag(source);
  drag->setMimeData(MakeDragData(formatName, bytes));
  Qt::DropActions actions;
  if (allowedEffects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
  if (allowedEffects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
  // Copy is the proposed action; a cancelled or refused drag ends in the default branch.
  switch (drag->exec(actions, Qt::CopyAction)) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction: return DROPEFFECT_MOVE;
    default: return DROPEFFECT_NONE;
  }
}

#pragma once
// Drag and drop of the program's registered formats: each format's bytes travel under a
// MIME type of its own, exactly as the format lays them out.
#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class QDropEvent;
class QMimeData;
class QWidget;

constexpr int DROPEFFECT_NONE = 0;
constexpr int DROPEFFECT_COPY = 1;
constexpr int DROPEFFECT_MOVE = 2;

// "application/x-qvx20-" and the format's name ("QVX_CHORD").
QString DragFormatMimeType(std::string_view formatName);
// Mime data that carries the bytes under the format.
QMimeData* MakeDragData(std::string_view formatName, const std::vector<std::uint8_t>& bytes);
// The bytes of the format; false when the data does not carry it.
bool GetDragData(const QMimeData* data, std::string_view formatName, std::vector<std::uint8_t>& bytes);
// Answers a drag over a target with the effect: none refuses it, copy or move accepts it.
void AnswerDrag(QDropEvent* event, int effect);
// Runs the drag from the source with the allowed effects and returns the drop's effect.
int DoDragDrop(QWidget* source, std::string_view formatName, const std::vector<std::uint8_t>& bytes, int allowedEffects);
// Tests: plays the drop in place of the drag loop and returns its effect.
inline std::function<int(QWidget* source, const std::vector<std::uint8_t>& bytes)> g_dragDropHook;

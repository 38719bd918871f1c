#include <QApplication>
#include <QCursor>

#include "plat/ui/Window.h"
#include "plat/ui/WindowImpl.h"

namespace plat {

namespace {
CursorId currentCursor = CursorId::Arrow;
QPointer<QWidget> cursorTarget;

Qt::CursorShape Shape(CursorId id) {
    switch (id) {
    case CursorId::Hand: return Qt::PointingHandCursor;
    case CursorId::IBeam: return Qt::IBeamCursor;
    case CursorId::SizeAll: return Qt::SizeAllCursor;
    case CursorId::Arrow: break;
    }
    return Qt::ArrowCursor;
}
}  // namespace

void SetCursor(CursorId cursor) {
    currentCursor = cursor;
    // Qt keeps a cursor per widget: it goes to the window the mouse is over.
    if (cursorTarget) cursorTarget->setCursor(Shape(cursor));
}

namespace detail {
void SetCursorTarget(QWidget* widget) { cursorTarget = widget; }
}  // namespace detail

CursorId GetCursor() { return currentCursor; }

}  // namespace plat

#include "platform/ui/Panel.h"

#include "platform/ui/Dispatch.h"

#include <QMouseEvent>

namespace korva::ui {

Panel::Panel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void Panel::SetColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(true);
}

void Panel::SetBevel(bool on)
{
    setFrameShape(on ? QFrame::Panel : QFrame::NoFrame);
    setFrameShadow(QFrame::Sunken);
}

void Panel::mouseReleaseEvent(QMouseEvent* e)
{
    QFrame::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) {
        NotifyEvent h = OnClick;
        Dispatch(this, [&] { h(this); });
    }
}

} // namespace korva::ui

#include "platform/ui/Label.h"

#include "platform/ui/Dispatch.h"

#include <QMouseEvent>

namespace korva::ui {

Label::Label(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

void Label::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) {
        NotifyEvent h = OnClick;
        Dispatch(this, [&] { h(this); });
    }
}

} // namespace korva::ui

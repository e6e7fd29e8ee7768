#pragma once
// A plain container with a colour and an optional bevel.
#include "platform/ui/Events.h"

#include <QFrame>

namespace korva::ui {

class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);

    void SetColor(const QColor& color);
    // false: no frame at all; true: a sunken one-pixel bevel.
    void SetBevel(bool on);

    NotifyEvent OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

} // namespace korva::ui

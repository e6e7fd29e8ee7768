#pragma once
// A static text.
#include "platform/ui/Events.h"

#include <QLabel>

namespace korva::ui {

class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(const QString& caption = QString(), QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

    NotifyEvent OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

} // namespace korva::ui

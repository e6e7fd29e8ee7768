#pragma once
// A multi-line text box. Enter starts a new line; Tab moves the focus on.
#include "platform/ui/Events.h"
#include "platform/ui/FocusMove.h"

#include <QPlainTextEdit>

namespace korva::ui {

class Memo : public QPlainTextEdit, public KeyEventProperties {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);

    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    QString Text() const { return toPlainText(); }
    void SetText(const QString& text) { setPlainText(text); }
    void AddLine(const QString& line);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }
    void SetWordWrap(bool on);

    NotifyEvent OnChange;
    NotifyEvent OnEnter;
    NotifyEvent OnExit;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    EnterExitState enterExit_;
};

} // namespace korva::ui

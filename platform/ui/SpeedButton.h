#pragma once
// A flat tool-bar button that never takes the focus: a click leaves the focus
// where it was, as the module's toolbars expect.
#include "platform/ui/Events.h"

#include <QToolButton>

namespace korva::ui {

class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr);

    // "&" marks the mnemonic letter.
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint) { setToolTip(hint); }
    // A picture above the caption; a null pixmap leaves the caption alone.
    void SetGlyph(const QPixmap& glyph);
    void SetFlat(bool flat) { setAutoRaise(flat); }
    // The module's toolbar caption style: bold, navy.
    void SetBoldNavyCaption(bool on);

    NotifyEvent OnClick;
    // Performs a click: runs OnClick through the dispatch point, as the user's click would.
    void Click();

    bool Visible() const { return !isHidden(); }
    void SetVisible(bool on) { setVisible(on); }
};

} // namespace korva::ui

#include "platform/ui/SpeedButton.h"

#include "platform/ui/Dispatch.h"

namespace korva::ui {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(this, &QToolButton::clicked, this, [this] { Click(); });
}

void SpeedButton::SetGlyph(const QPixmap& glyph)
{
    if (glyph.isNull()) {
        setIcon(QIcon());
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        return;
    }
    setIcon(QIcon(glyph));
    setIconSize(glyph.size());
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void SpeedButton::SetBoldNavyCaption(bool on)
{
    QFont f = font();
    f.setBold(on);
    setFont(f);
    QPalette p = palette();
    if (on)
        p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    else
        p = QPalette();
    setPalette(p);
}

void SpeedButton::Click()
{
    if (!OnClick)
        return;
    // A copy: the handler may bind another one in its place while it runs.
    NotifyEvent h = OnClick;
    Dispatch(this, [&] { h(this); });
}

} // namespace korva::ui

#include "framework/print/NumEdit.h"

#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/FocusMove.h"
#include "platform/ui/KeyRouter.h"
#include "platform/ui/Services.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace korva::print {

namespace {

// The key being typed. The steps share it through the unit, not the field:
// keys arrive one at a time on the user-interface thread.
char16_t g_pendingKey = 0;

// QLineEdit keeps this much room between its contents rectangle and the text.
constexpr int kLineEditMargin = 2;

char16_t decimalSeparator()
{
    return static_cast<char16_t>(static_cast<unsigned char>(korva::Settings().decimalSeparator));
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int keyCodeFor(char16_t c)
{
    switch (c) {
    case 8: return Qt::Key_Backspace;
    case 3: return Qt::Key_C;
    case 22: return Qt::Key_V;
    case 24: return Qt::Key_X;
    default: return c;
    }
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : ui::Edit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetValue(0);
}

QString TNumEdit::FixedText(double v) const
{
    return QString::fromStdString(korva::FormatFixed(v, decimals_, false));
}

QString TNumEdit::NumberText(double v) const
{
    return QString::fromStdString(korva::FormatFixed(v, decimals_, true));
}

double TNumEdit::TextToValue() const
{
    const QString t = text();
    if (t == objectName())
        return 0;
    const char16_t sep = decimalSeparator();
    std::string digits = "0";
    bool seenSeparator = false;
    for (QChar qc : t) {
        const char16_t c = qc.unicode();
        if (isDigit(c)) {
            digits += static_cast<char>(c);
        } else if (c == sep && !seenSeparator) {
            digits += static_cast<char>(c);
            seenSeparator = true;
        }
    }
    double v = korva::StrToFloat(digits);
    if (digits != "0" && t.startsWith(QLatin1Char('-')))
        v = -v;
    return v;
}

double TNumEdit::safeValue() const
{
    try {
        return TextToValue();
    } catch (const korva::Exception&) {
        return 0;
    }
}

void TNumEdit::SetValue(double v)
{
    setText(FixedText(v));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetDecimals(int decimals)
{
    const double v = safeValue();
    decimals_ = std::clamp(decimals, 0, 255);
    setText(FixedText(v));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetAlignment(NumAlignment alignment)
{
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    const Qt::Alignment h = alignment == NumAlignment::Left    ? Qt::AlignLeft
                            : alignment == NumAlignment::Right ? Qt::AlignRight
                                                               : Qt::AlignHCenter;
    setAlignment(h | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
}

void TNumEdit::SetShowSeparator(bool on)
{
    if (on == showSeparator_)
        return;
    showSeparator_ = on;
    update();
}

bool TNumEdit::CheckRange()
{
    if (maxValue_ == 0 && minValue_ == 0)
        return true;
    bool inRange = false;
    try {
        const double v = TextToValue();
        inRange = minValue_ <= v && v <= maxValue_;
    } catch (const korva::Exception&) {
        inRange = false; // digits that read as no number are no value in range
    }
    if (inRange)
        return true;
    if (OnOutOfRange) {
        ui::NotifyEvent h = OnOutOfRange;
        ui::Dispatch(this, [&] { h(this); });
    } else {
        ui::Beep();
    }
    selectAll();
    ui::ReturnFocus(this);
    return false;
}

// ---- focus and mouse

void TNumEdit::focusInEvent(QFocusEvent* e)
{
    if (ui::IsFocusReturning()) {
        // Taking the focus back after a failed range check: the field was
        // never left, so it is not entered again.
        QLineEdit::focusInEvent(e);
        selectAll();
        return;
    }
    if (e->reason() != Qt::PopupFocusReason) {
        const QString fixed = FixedText(safeValue());
        if (fixed != text())
            setText(fixed);
    }
    ui::Edit::focusInEvent(e);
    selectAll();
    selectAllOnPress_ = e->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent* e)
{
    if (ui::IsFocusReturning() || !ui::IsFocusMoveWithinWindow(e)) {
        // Another field taking its focus back, the window losing activation or
        // a menu opening: no move to another control, so no range check.
        QLineEdit::focusOutEvent(e);
        update();
        return;
    }
    if (!CheckRange())
        return; // the focus is back here; the exit event does not run
    update();
    ui::Edit::focusOutEvent(e);
}

void TNumEdit::mousePressEvent(QMouseEvent* e)
{
    // Qt gives the focus before the press arrives; focusInEvent noted whether
    // this press is the one that brought it.
    const bool selectAfter = selectAllOnPress_ && e->button() == Qt::LeftButton;
    selectAllOnPress_ = false;
    ui::Edit::mousePressEvent(e);
    if (selectAfter)
        selectAll();
}

// ---- painting

TNumEdit::PaintLayout TNumEdit::ComputePaintLayout() const
{
    PaintLayout l;
    double v = 0;
    bool readable = true;
    try {
        v = TextToValue();
    } catch (const korva::Exception&) {
        readable = false;
    }
    l.text = !readable ? text() : showSeparator_ ? NumberText(v) : FixedText(v);

    QStyleOptionFrame opt;
    initStyleOption(&opt);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    r = r.marginsRemoved(textMargins());
    l.rect = r;
    const QFontMetrics fm(font());
    l.textWidth = fm.horizontalAdvance(l.text);
    const int right = r.x() + r.width();
    switch (alignment_) {
    case NumAlignment::Left: l.x = r.x() + kLineEditMargin; break;
    case NumAlignment::Right: l.x = right - l.textWidth - kLineEditMargin - 1; break;
    case NumAlignment::Center: l.x = (r.x() + right - l.textWidth) / 2; break;
    }
    // Centred in height as the focused field shows it, so the text does not
    // jump when the focus comes or goes.
    l.y = r.y() + (r.height() - fm.height() + 1) / 2;
    return l;
}

void TNumEdit::paintEvent(QPaintEvent* e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    const PaintLayout l = ComputePaintLayout();
    p.setClipRect(l.rect);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QFontMetrics fm(font());
    p.drawText(QPoint(l.x, l.y + fm.ascent()), l.text);
}

// ---- keys

bool TNumEdit::wholeTextSelected() const
{
    return SelLength() == text().size();
}

void TNumEdit::refuseKey()
{
    ui::Beep();
    g_pendingKey = 0;
}

void TNumEdit::FilterKey()
{
    char16_t& k = g_pendingKey;
    if (k == u',' || k == u'.')
        k = decimalSeparator();
    const bool allowed = k == 3 || k == 8 || k == 22 || k == 24 || k == u',' || k == u'-' || k == u'.' || isDigit(k);
    if (!allowed) {
        refuseKey();
        return;
    }
    // Nothing goes in front of the sign.
    if (safeValue() < 0 && SelStart() == 0 && SelLength() == 0 && k != u'-') {
        refuseKey();
        return;
    }
    if (k == decimalSeparator() && decimals_ == 0)
        refuseKey();
}

void TNumEdit::ToggleSign()
{
    if (g_pendingKey != u'-' || wholeTextSelected())
        return;
    const int caret = SelStart();
    const int n = int(text().size());
    const double v = safeValue();
    QString t = text();
    if (v > 0)
        t.prepend(QLatin1Char('-'));
    else if (v < 0)
        t.remove(0, 1);
    setText(t);
    setCursorPosition(caret + (int(t.size()) - n));
    g_pendingKey = 0;
}

void TNumEdit::PlaceDecimalSeparator()
{
    const char16_t sep = decimalSeparator();
    if (g_pendingKey != sep)
        return;
    const QString t = text();
    const int n = int(t.size());
    const int p = int(t.indexOf(QChar(sep))) + 1;
    const bool whole = wholeTextSelected();
    if (p > 0 && !whole) {
        setCursorPosition(p);
        g_pendingKey = 0;
    } else if (!whole && SelStart() + decimals_ < n) {
        // Only Decimals characters may follow the separator about to be typed.
        const int caret = SelStart();
        setText(t.left(caret + decimals_));
        setCursorPosition(caret);
    }
}

void TNumEdit::LimitDecimals()
{
    if (g_pendingKey == 0)
        return;
    const QString t = text();
    const int n = int(t.size());
    const int p = int(t.indexOf(QChar(decimalSeparator()))) + 1;
    const int caret = SelStart();
    if (p > 0 && caret >= p && n - p >= decimals_ && SelLength() == 0) {
        if (caret < n) {
            // The typed digit takes the place of the last one.
            setText(t.left(n - 1));
            setCursorPosition(caret);
        } else if (g_pendingKey != 8) {
            refuseKey();
        }
    }
}

bool TNumEdit::fitsWidth(char16_t key) const
{
    // The field does not scroll: what does not fit its width cannot be typed.
    if (key < 32 || !isVisible())
        return true;
    QString t = text();
    const int start = SelStart();
    t.replace(start, SelLength(), QString(QChar(key)));
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    return QFontMetrics(font()).horizontalAdvance(t) <= r.width() - 2 * kLineEditMargin;
}

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    const char16_t typed = ui::KeyRouter::CharOf(e);
    if (typed == 0) {
        // Keys that type nothing (arrows, Home, Delete) are the editor's own.
        QLineEdit::keyPressEvent(e);
        return;
    }
    g_pendingKey = typed;
    FilterKey();
    ToggleSign();
    PlaceDecimalSeparator();
    LimitDecimals();
    const char16_t k = g_pendingKey;
    g_pendingKey = 0;
    e->accept();
    if (k == 0 || !fitsWidth(k))
        return;
    if (k == typed) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    QKeyEvent replaced(QEvent::KeyPress, keyCodeFor(k), e->modifiers() & ~Qt::KeypadModifier, QString(QChar(k)),
                       e->isAutoRepeat());
    QLineEdit::keyPressEvent(&replaced);
}

} // namespace korva::print

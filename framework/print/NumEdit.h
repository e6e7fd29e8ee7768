#pragma once
// TNumEdit: a single-line field for one number. While focused it shows the
// number as plain editable text with a fixed number of decimals and lets through
// only the keys that make sense in a number; unfocused it paints the number
// itself, with thousands separators if asked. The text is the value's only store.
#include "platform/ui/Edit.h"
#include "platform/ui/Events.h"

#include <QRect>
#include <QString>

namespace korva::print {

enum class NumAlignment { Left, Right, Center };

class TNumEdit : public ui::Edit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    // The number in the text (TextToValue). Raises korva::EConvertError when the
    // digits cannot be read as a number.
    double Value() const { return TextToValue(); }
    // The text becomes the fixed form of v; all selected when focused.
    void SetValue(double v);

    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals); // 0..255
    NumAlignment Alignment() const { return alignment_; }
    void SetAlignment(NumAlignment alignment);
    bool ShowSeparator() const { return showSeparator_; }
    void SetShowSeparator(bool on);
    double MinValue() const { return minValue_; }
    void SetMinValue(double v) { minValue_ = v; }
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double v) { maxValue_ = v; }

    // Called with the control when the value leaves the range on leaving the
    // field; without it the field beeps.
    ui::NotifyEvent OnOutOfRange;

    // Reads the text: its digits and its first decimal separator, everything
    // else skipped; negative when the text starts with a minus sign. The
    // control's own name reads as 0.
    double TextToValue() const;
    // Both bounds 0: always passes. Otherwise passes when MinValue <= value <=
    // MaxValue; when not, runs OnOutOfRange (or beeps), selects all and keeps
    // the focus in the field.
    bool CheckRange();

    // The two text forms of a value with the current decimals.
    QString FixedText(double v) const;
    QString NumberText(double v) const;

    // What the field paints when it has no focus, and where.
    struct PaintLayout {
        QString text;
        QRect rect; // the area the text is clipped to
        int x = 0;  // left of the text
        int y = 0;  // top of the text
        int textWidth = 0;
    };
    PaintLayout ComputePaintLayout() const;
    QString PaintedText() const { return ComputePaintLayout().text; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    double safeValue() const;
    bool wholeTextSelected() const;
    bool fitsWidth(char16_t key) const;
    void refuseKey();
    // The steps a typed character goes through, in this order; each works on
    // the pending key shared by the unit.
    void FilterKey();
    void ToggleSign();
    void PlaceDecimalSeparator();
    void LimitDecimals();

    NumAlignment alignment_ = NumAlignment::Right;
    int decimals_ = 2;
    double maxValue_ = 0;
    double minValue_ = 0;
    bool showSeparator_ = true;
    bool selectAllOnPress_ = false;
};

} // namespace korva::print

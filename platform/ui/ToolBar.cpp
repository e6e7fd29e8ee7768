#include "platform/ui/ToolBar.h"

#include "platform/ui/ToolButton.h"

#include <QHBoxLayout>

namespace korva::ui {

ToolBar::ToolBar(QWidget* parent) : Panel(parent), layout_(new QHBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addStretch(1);
}

void ToolBar::SetButtonSize(int width, int height)
{
    buttonWidth_ = width;
    buttonHeight_ = height;
    for (int i = 0; i < layout_->count(); ++i) {
        QWidget* w = layout_->itemAt(i)->widget();
        if (!w)
            continue;
        auto* tb = qobject_cast<ToolButton*>(w);
        if (tb && tb->Style() == ToolButtonStyle::Divider)
            w->setFixedHeight(height);
        else if (qobject_cast<SpeedButton*>(w))
            w->setFixedSize(width, height);
    }
}

void ToolBar::Add(QWidget* item)
{
    if (!item)
        return;
    auto* tb = qobject_cast<ToolButton*>(item);
    if (tb && tb->Style() == ToolButtonStyle::Divider)
        item->setFixedHeight(buttonHeight_);
    else if (qobject_cast<SpeedButton*>(item))
        item->setFixedSize(buttonWidth_, buttonHeight_);
    // Before the closing stretch, so the buttons stay on the left; a row of
    // buttons starts at the bar's top, whatever room is left below it.
    layout_->insertWidget(layout_->count() - 1, item, 0, Qt::AlignTop);
}

} // namespace korva::ui

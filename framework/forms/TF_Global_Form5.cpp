#include "framework/forms/TF_Global_Form5.h"

#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QEvent>
#include <QFrame>
#include <QVBoxLayout>

namespace korva::forms {

namespace {

constexpr int kStripHeight = 37;
constexpr int kTopStripHeight = 5;
constexpr int kToolBarHeight = 30;
constexpr int kBevelHeight = 3;

// The strip's parts sit at fixed heights (the tool bar and the bottom line
// overlap by a pixel), so they are placed by hand whenever the strip resizes.
// It holds the parts themselves: it may see events while the window is
// being destroyed, when the window is no longer whole.
class StripPlacer : public QObject {
public:
    StripPlacer(QWidget* strip, QWidget* top, QWidget* bar, QWidget* bevel)
        : QObject(strip), strip_(strip), top_(top), bar_(bar), bevel_(bevel)
    {
        strip->installEventFilter(this);
        Place();
    }

    void Place()
    {
        const int w = strip_->width();
        top_->setGeometry(0, 0, w, kTopStripHeight);
        bar_->setGeometry(0, kTopStripHeight, w, kToolBarHeight);
        bevel_->setGeometry(0, kStripHeight - kBevelHeight, w, kBevelHeight);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == strip_ && e->type() == QEvent::Resize)
            Place();
        return false;
    }

private:
    QWidget* strip_;
    QWidget* top_;
    QWidget* bar_;
    QWidget* bevel_;
};

ui::Panel* whitePanel(QWidget* parent, const char* name)
{
    auto* p = new ui::Panel(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->SetBevel(false);
    p->SetColor(Qt::white);
    return p;
}

} // namespace

TF_Global_Form5::TF_Global_Form5(QObject* owner) : ui::Form(owner)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    SetCaption(QStringLiteral("<Inserir um Título>"));
    SetBorderIcons(false, false);
    SetBorderStyle(ui::BorderStyle::Single);
    SetClientSize(398, 210);
    SetPosition(ui::FormPosition::ScreenCenter);
    {
        // MS Sans Serif 8 pt is 11 pixels high on the suite's screens.
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setPixelSize(11);
        setFont(f);
        QPalette p = palette();
        p.setColor(QPalette::Window, p.color(QPalette::Button));
        p.setColor(QPalette::WindowText, Qt::white);
        setPalette(p);
    }

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    Panel_ToolBar = whitePanel(this, "Panel_ToolBar");
    Panel_ToolBar->setFixedHeight(kStripHeight);
    Panel_TopToolBar = whitePanel(Panel_ToolBar, "Panel_TopToolBar");
    ToolBar1 = new ui::ToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->SetColor(Qt::white);
    ToolBar1->SetButtonSize(70, 26);
    Panel_Separator_1 = whitePanel(ToolBar1, "Panel_Separator_1");
    Panel_Separator_1->setFixedSize(1, 26);
    ToolBar1->Add(Panel_Separator_1);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    new StripPlacer(Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel);

    column_->addWidget(Panel_ToolBar);
    // Keeps the strip at the top while no control takes the height below it.
    column_->addStretch(0);
}

void TF_Global_Form5::AddClientControl(QWidget* control, int stretch)
{
    column_->insertWidget(column_->count() - 1, control, stretch);
}

} // namespace korva::forms

#include "framework/errors/TF_Erro.h"

#include "framework/forms/TF_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Query.h"
#include "platform/ui/Memo.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Services.h"
#include "platform/ui/SpeedButton.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace korva::errors {

TF_Erro* F_Erro = nullptr;

namespace {

const QColor kAzulEscuro(0x0A, 0x24, 0x6A);
const QColor kAzul(0x3A, 0x6E, 0xA5);

// A dark-blue frame, a blue band over the left third bearing the product's
// mark, and a white panel on the right.
QPixmap fundo()
{
    QPixmap pm(479, 209);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 150, 209), kAzul);
    p.setPen(QPen(kAzulEscuro, 4));
    p.drawRect(QRectF(2, 2, 475, 205));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 70, 150, 40), Qt::AlignCenter, QStringLiteral("KORVA"));
    f.setPixelSize(11);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 108, 150, 20), Qt::AlignCenter, QStringLiteral("Sistemas Corporativos"));
    return pm;
}

// A white exclamation mark on a dark-blue disc.
QPixmap icone()
{
    QPixmap pm(48, 49);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kAzulEscuro);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, 46, 46));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(20.5, 9, 7, 21), 3, 3);
    p.drawEllipse(QRectF(20.5, 33, 7, 7));
    return pm;
}

} // namespace

TF_Erro::TF_Erro(QObject* owner) : ui::Form(owner)
{
    setObjectName(QStringLiteral("F_Erro"));
    SetCaption(QStringLiteral("Mensagem"));
    SetBorderStyle(ui::BorderStyle::None);
    SetPosition(ui::FormPosition::ScreenCenter);
    SetClientSize(479, 208);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 209);
    Image1->setPixmap(fundo());

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(icone());
    Image2->setAttribute(Qt::WA_TranslucentBackground);

    Memo1 = new ui::Memo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->SetReadOnly(true);
    QPalette mp = Memo1->palette();
    mp.setColor(QPalette::Text, QColor(0, 0, 0x80));
    mp.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(mp);

    SpeedButton1 = new ui::SpeedButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->SetCaption(QStringLiteral("&OK"));
    SpeedButton1->SetFlat(true);
    SpeedButton1->SetBoldNavyCaption(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->OnClick = ui::Bind(this, &TF_Erro::SpeedButton1Click);

    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->AddItem(QStringLiteral("Copiar informações técnicas"), QKeySequence(),
                                                  ui::Bind(this, &TF_Erro::Copiarinformaestcnicas1Click));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->AddItem(QStringLiteral("Fechar"), QKeySequence(Qt::Key_Return),
                                  ui::Bind(this, &TF_Erro::SpeedButton1Click));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    PopupMenu1->AttachTo(Memo1);

    // The memo is the only control that takes the focus.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(Memo1);
}

void TF_Erro::Translate(QObject*, const Exception& e)
{
    // An error of the online accounting posting: the user gets the list of
    // what the posting found wrong, not the error's text.
    if (e.Message().find("CTB_ONLINE") != std::string::npos) {
        forms::ProcessarInconsistenciasContabeis();
        return;
    }
    sMensagemTecnica = e.Message();
    std::string mensagem;
    try {
        db::Query q("Data_Base");
        q.SetSQL({"select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"});
        q.ParamByName("1").SetAsString(e.Message());
        q.Open();
        mensagem = q.FieldByName("mensagem").AsString();
    } catch (const std::exception&) {
        // Without the server's translation the user still learns what happened.
        mensagem = e.Message();
    }
    QString texto = QString::fromStdString(mensagem);
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->SetText(texto);
    SetModalResult(ui::mrNone);
    Memo1->setFocus();
    ShowModal();
}

void TF_Erro::SpeedButton1Click(QObject*)
{
    SetModalResult(ui::mrOk);
}

QString TF_Erro::TextoCopiado() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString memo = Memo1->Text();
    memo.replace(QStringLiteral("\n"), crlf);
    return QStringLiteral("****** Mensagem Exibida ******") + crlf + memo + crlf + crlf +
           QStringLiteral("****** Mensagem Técnica ******") + crlf + QString::fromStdString(sMensagemTecnica) + crlf;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*)
{
    ui::Services::Clipboard().SetText(TextoCopiado());
}

} // namespace korva::errors

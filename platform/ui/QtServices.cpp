#include "platform/ui/QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace korva::ui {

ModalResult QtMessageService::Show(const MessageRequest& request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.title);
    box.setText(request.text);
    switch (request.type) {
    case MsgDlgType::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgDlgType::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgDlgType::Information: box.setIcon(QMessageBox::Information); break;
    case MsgDlgType::Confirmation: box.setIcon(QMessageBox::Question); break;
    case MsgDlgType::Custom: box.setIcon(QMessageBox::NoIcon); break;
    }
    std::vector<QAbstractButton*> buttons;
    for (std::size_t i = 0; i < request.buttons.size(); ++i) {
        const MsgDlgBtn b = request.buttons[i];
        const QMessageBox::ButtonRole role =
            (b == MsgDlgBtn::Cancel || b == MsgDlgBtn::Abort) ? QMessageBox::RejectRole
            : b == MsgDlgBtn::No || b == MsgDlgBtn::NoToAll   ? QMessageBox::NoRole
            : b == MsgDlgBtn::Help                             ? QMessageBox::HelpRole
                                                               : QMessageBox::AcceptRole;
        QPushButton* pb = box.addButton(request.buttonCaptions.value(int(i)), role);
        buttons.push_back(pb);
        if (int(i) == request.defaultButton)
            box.setDefaultButton(pb);
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked)
            return ResultOf(request.buttons[i]);
    return request.escapeResult;
}

bool QtPrintDialogService::Execute(QPrinter& printer, const PrintDialogOptions& options)
{
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    QAbstractPrintDialog::PrintDialogOptions o = dialog.options();
    o.setFlag(QAbstractPrintDialog::PrintPageRange, options.pageRangeEnabled);
    o.setFlag(QAbstractPrintDialog::PrintToFile, options.printToFileAllowed);
    dialog.setOptions(o);
    if (options.pageRangeEnabled)
        dialog.setMinMax(options.minPage, options.maxPage);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QString> QtSaveDialogService::Execute(const SaveDialogOptions& options)
{
    QFileDialog dialog(QApplication::activeWindow(), options.title, QString(), options.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
    if (!options.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(options.defaultExtension);
    // A name typed without an extension takes the type chosen in the list.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
        if (m.hasMatch())
            dialog.setDefaultSuffix(m.captured(1));
    });
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void QtBeepService::Beep()
{
    QApplication::beep();
}

void QtClipboardService::SetText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString QtClipboardService::Text() const
{
    return QGuiApplication::clipboard()->text();
}

namespace {

// Whether the desktop has a program for the MIME type. xdg-open starts
// whether or not one does, and the desktop services report that start as
// success: without asking first, a file no program takes would count as
// opened and the caller's fallbacks would never run.
bool desktopHandles(const QString& mimeType)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty() || mimeType.isEmpty())
        return false;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(10000)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool QtOpenFileService::Open(const QString& path)
{
    const QFileInfo file(path);
    if (!desktopHandles(QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name()))
        return false;
    // The desktop's own opener, as the association came from its tools; the
    // window system's services (absent on some platforms) only without it.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty())
        return QProcess::startDetached(xdgOpen, {file.absoluteFilePath()});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool QtOpenFileService::OpenInOfficeSuite(const QString& path)
{
    for (const char* name : {"libreoffice", "soffice"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        // The file goes as one argument, never through a shell.
        if (!program.isEmpty() && QProcess::startDetached(program, {QFileInfo(path).absoluteFilePath()}))
            return true;
    }
    return false;
}

korva::TDateTime SystemClockService::Now()
{
    return korva::Now();
}

} // namespace korva::ui

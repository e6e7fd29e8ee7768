#include "framework/print/RunProgress.h"

#include "platform/core/Exception.h"
#include "platform/db/Database.h"
#include "platform/db/ReadSnapshot.h"
#include "platform/report/PageList.h"
#include "platform/report/Report.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/MessageDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace korva::print {

namespace {

const RunText kTitle = {QStringLiteral("Aguarde"), QStringLiteral("Espere"), QStringLiteral("Please wait")};
const RunText kComputing = {QStringLiteral("Calculando: %1"), QStringLiteral("Calculando: %1"), QStringLiteral("Computing: %1")};
const RunText kCancel = {QStringLiteral("Cancelar"), QStringLiteral("Cancelar"), QStringLiteral("Cancel")};
const RunText kCancelling = {QStringLiteral("Cancelando..."), QStringLiteral("Cancelando..."), QStringLiteral("Cancelling...")};

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

int Language()
{
    const ui::LangDispatcher* d = ui::LangDispatcher::Main();
    const int language = d ? d->ActiveLanguage() : 1;
    return language >= 1 && language <= 3 ? language : 1;
}

} // namespace

// The small modal window: the part computed and the way out.
class RunProgressWindow : public QDialog {
public:
    RunProgressWindow(QWidget* owner, RunProgress& progress, const QString& title, const QString& cancel)
        : QDialog(owner), progress_(progress)
    {
        setObjectName(QStringLiteral("F_Progresso"));
        setWindowTitle(title);
        setWindowModality(Qt::ApplicationModal);
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        auto* layout = new QVBoxLayout(this);
        part = new QLabel(this);
        part->setObjectName(QStringLiteral("L_Parte"));
        part->setMinimumWidth(280);
        layout->addWidget(part);
        button = new QPushButton(cancel, this);
        button->setObjectName(QStringLiteral("B_Cancelar"));
        layout->addWidget(button, 0, Qt::AlignHCenter);
        connect(button, &QPushButton::clicked, this, [this] { progress_.Cancel(); });
    }

    QLabel* part;
    QPushButton* button;

protected:
    // Esc and the window's close box cancel; the window itself goes with the run.
    void reject() override { progress_.Cancel(); }
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        progress_.Cancel();
    }

private:
    RunProgress& progress_;
};

int& RunProgress::ShowAfterMs()
{
    static int ms = 1000;
    return ms;
}

RunText RunProgress::TextCancelled()
{
    return {QStringLiteral("Operação cancelada pelo usuário."), QStringLiteral("Operación cancelada por el usuario."),
            QStringLiteral("Operation cancelled by the user.")};
}

RunText RunProgress::TextPages()
{
    return {QStringLiteral("páginas"), QStringLiteral("páginas"), QStringLiteral("pages")};
}

RunProgress::RunProgress(QWidget* owner, const std::string& databaseName)
    : owner_(owner), database_(db::Database::Find(databaseName)), started_(NowMs())
{
}

RunProgress::~RunProgress()
{
    {
        std::lock_guard<std::mutex> lock(cancelMutex_);
        if (canceller_.joinable())
            canceller_.join();
    }
    delete window_;
}

QString RunProgress::inLanguage(const RunText& text) const
{
    return text[static_cast<std::size_t>(Language() - 1)];
}

void RunProgress::SetPart(const RunText& part)
{
    // The window lives on the windows' thread: the text goes there.
    QMetaObject::invokeMethod(
        this,
        [this, part] {
            part_ = part;
            if (window_)
                window_->part->setText(inLanguage(kComputing).arg(inLanguage(part)));
        },
        Qt::QueuedConnection);
}

void RunProgress::Cancel()
{
    cancelled_.store(true);
    std::lock_guard<std::mutex> lock(cancelMutex_);
    // The server is told from a thread of its own: reaching it may take a
    // moment the windows should not wait. It is joined before the run ends,
    // so no late cancel reaches the next statement.
    if (reading_.load() && database_ && !canceller_.joinable())
        canceller_ = std::thread([database = database_] { database->RequestCancel(); });
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (window_) {
                window_->button->setEnabled(false);
                window_->button->setText(inLanguage(kCancelling));
            }
        },
        Qt::QueuedConnection);
}

void RunProgress::showWindow()
{
    if (!window_) {
        window_ = new RunProgressWindow(owner_, *this, inLanguage(kTitle), inLanguage(kCancel));
        window_->part->setText(inLanguage(kComputing).arg(inLanguage(part_)));
    }
    if (!window_->isVisible()) {
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
}

void RunProgress::cancelled()
{
    if (window_)
        window_->hide();
    ui::MessageDlg(inLanguage(TextCancelled()), ui::MsgDlgType::Information, ui::MsgDlgBtn::OK);
    korva::Abort();
}

void RunProgress::Read(const std::function<void(RunProgress&)>& reads)
{
    if (database_ == nullptr)
        throw EDatabaseError("Database 'Data_Base' not found: no connection of that name exists");
    if (cancelled_.load())
        cancelled();
    db::Database& database = *database_;
    database.ClearCancel();
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    QEventLoop loop;
    reading_.store(true);
    std::thread worker([&] {
        try {
            db::ReadSnapshot snapshot(database);
            reads(*this);
            snapshot.End();
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    const qint64 left = started_ + ShowAfterMs() - NowMs();
    if (!done.load() && left > 0) {
        // Until the window is up the user's input waits, as it would for a
        // busy window; the windows still repaint.
        QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!done.load()) {
        showWindow();
        while (!done.load())
            loop.exec();
    }
    worker.join();
    {
        std::lock_guard<std::mutex> lock(cancelMutex_);
        reading_.store(false);
        if (canceller_.joinable())
            canceller_.join();
    }
    database.ClearCancel();
    if (cancelled_.load())
        cancelled();
    if (failure)
        std::rethrow_exception(failure);
}

void RunProgress::pageStarted(int page)
{
    const bool shown = window_ && window_->isVisible();
    // A print dialog may have come first: the second counts from the first page.
    if (page == 1 && !shown)
        started_ = NowMs();
    if (!shown && NowMs() - started_ >= ShowAfterMs())
        showWindow();
    QCoreApplication::processEvents(window_ && window_->isVisible() ? QEventLoop::AllEvents
                                                                    : QEventLoop::ExcludeUserInputEvents);
    if (cancelled_.load())
        throw EDatabaseError("ORA-01013: user requested cancel of current operation");
}

void RunProgress::withPages(report::Report& report, const std::function<void()>& generate)
{
    if (cancelled_.load())
        cancelled();
    SetPart(TextPages());
    struct Hook {
        report::Report& report;
        std::function<void(int)> before;
        ~Hook() { report.OnPageStart = before; }
    } hook{report, report.OnPageStart};
    report.OnPageStart = [this](int page) { pageStarted(page); };
    try {
        generate();
    } catch (...) {
        if (cancelled_.load())
            cancelled();
        throw;
    }
    if (window_)
        window_->hide();
}

void RunProgress::Print(report::Report& report)
{
    withPages(report, [&] { report.Print(); });
}

std::shared_ptr<report::PageList> RunProgress::Pages(report::Report& report)
{
    std::shared_ptr<report::PageList> pages;
    withPages(report, [&] { pages = report.GeneratePages(); });
    return pages;
}

} // namespace korva::print

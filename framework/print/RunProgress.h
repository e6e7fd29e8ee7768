#pragma once
// One report command's long work, with a way out: its reads run under one
// consistent read of the connection (db::ReadSnapshot) on a thread of their
// own, while this thread keeps the windows painted; its pages are made here,
// a page at a time. After about a second a small modal window names the part
// being computed, in the module's language, with "Cancelar" (Esc does the
// same). Cancelling interrupts the statement on the server, ends the
// consistent read, tells the user "Operação cancelada pelo usuário." and
// ends the command silently: the report window stays as it was.
//
//   RunProgress progress(this);                         // one per command
//   progress.Read([&](RunProgress& p) {                 // another thread:
//       p.SetPart(texts);                               //   no widget here
//       queries.Abre(parameters); ...read every row...
//   });                                                 // snapshot ended
//   progress.Print(report);  // or: auto pages = progress.Pages(report);
//
// Why a thread for the reads: a statement runs inside the server's C code
// (SQLite's step, libpq's wait), where nothing of the windows may run; on
// its own thread it is left alone, the windows repaint through the ordinary
// event loop, and the cancel reaches it through the drivers' calls made for
// that (sqlite3_interrupt, PQcancel). While the reads run, the user's input
// is held back until the progress window is up, and then only that window
// takes it. Pages are the engine's own code: they are made here and the
// events are processed between two pages.
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QWidget;

namespace korva::db {
class Database;
}
namespace korva::report {
class PageList;
class Report;
} // namespace korva::report

namespace korva::print {

class RunProgressWindow;

// A text in the module's three languages (Portuguese, Spanish, English).
using RunText = std::array<QString, 3>;

class RunProgress : public QObject {
    Q_OBJECT
public:
    // owner: the window whose command this is. The reads go to the
    // connection Data_Base.
    explicit RunProgress(QWidget* owner, const std::string& databaseName = "Data_Base");
    ~RunProgress() override;

    // Runs the reads on a thread of their own inside one consistent read,
    // and returns when they are done (the consistent read is over by then);
    // what they threw is thrown here. The reads must touch no widget.
    void Read(const std::function<void(RunProgress&)>& reads);
    // The report to its device (deviceType), a page at a time.
    void Print(report::Report& report);
    // The report's pages, for a preview (Report::UsePreparedPages).
    std::shared_ptr<report::PageList> Pages(report::Report& report);

    // Names the part now computed; from any thread.
    void SetPart(const RunText& part);
    bool Cancelled() const { return cancelled_.load(); }
    // What the Cancel button and Esc do; from any thread.
    void Cancel();

    // Shown after this long (milliseconds); tests show it at once.
    static int& ShowAfterMs();

    static RunText TextCancelled();
    static RunText TextPages();

private:
    void withPages(report::Report& report, const std::function<void()>& generate);
    void pageStarted(int page);
    void showWindow();
    // After a cancel: the message, then the command's silent end.
    [[noreturn]] void cancelled();
    QString inLanguage(const RunText& text) const;

    QWidget* owner_;
    db::Database* database_;
    qint64 started_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> reading_{false};
    std::mutex cancelMutex_;
    std::thread canceller_;
    RunProgressWindow* window_ = nullptr;
    RunText part_;
};

} // namespace korva::print
